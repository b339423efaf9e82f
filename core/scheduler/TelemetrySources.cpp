/*
 * Builds the engine's reading interface on the real collectors, all reading below one root
 * directory. Each override forwards to one collector member or to a static collector function, so
 * the scheduler sees only TelemetrySources while the collectors that keep state between ticks live
 * here for the object's lifetime. The root also decides what may touch the live machine: the power
 * profile source and the netlink link-kind reader are wired in only when it is exactly "/", so a
 * fixture tree never consults the running system.
 */
#include "scheduler/TelemetrySources.h"

#include "collectors/CPUCollector.h"
#include "collectors/DiskCollector.h"
#include "collectors/GPUCollector.h"
#include "collectors/MemoryCollector.h"
#include "collectors/NetworkCollector.h"
#include "collectors/PowerCollector.h"
#include "collectors/ProcessCollector.h"
#include "collectors/ThermalReader.h"
#include "platform/PowerProfiles.h"

namespace kivo {

namespace {

class SystemSources final : public TelemetrySources {
 public:
  // The initialisers follow the members' declaration order; root_ keeps its own copy of the string
  // for the static Wi-Fi and DNS readings, which take the root on every call.
  explicit SystemSources(const std::string& root)
      : cpu_(root),
        memory_(root),
        disk_(diskOptions(root)),
        network_(networkOptions(root)),
        processes_(root),
        gpu_(root),
        thermal_(root),
        files_(root),
        root_(root),
        // Low Power Mode comes from the session's profile daemon only on the real machine.
        profiles_(root == "/" ? DBusPowerProfiles::system() : nullptr) {}

  std::optional<CPUSample> cpu(double now) override { return cpu_.sample(now); }
  std::optional<MemorySample> memory(double now) override { return memory_.sample(now); }
  std::vector<VolumeInfo> volumes() override { return disk_.volumes(); }
  std::vector<QString> volumesNotAnswering() override { return disk_.notAnswering(); }
  std::optional<DiskActivitySample> diskActivity(double now) override { return disk_.activity(now); }
  std::optional<NetworkSample> network(double now) override { return network_.sample(now); }
  std::optional<ProcessSample> processes(double now) override { return processes_.sample(now); }
  std::optional<SelfUsage> selfUsage() override { return ProcessCollector::selfUsage(); }
  // No power collector object is kept: each call hands the static sampler the kernel file reader
  // and the profile source, which is null below any root but "/".
  PowerSample power(bool includeBestEffort) override {
    return PowerCollector::sample(includeBestEffort, files_, profiles_.get());
  }
  std::vector<GPUStatistics> gpu() override { return gpu_.statistics(); }
  std::optional<ThermalLevel> thermal() override { return thermal_.read(); }
  std::optional<WiFiLink> wifi() override { return NetworkCollector::wifi(root_); }
  DNSConfiguration dns() override { return NetworkCollector::dns(root_); }
  // Only the network collector is told; its addresses are invalidated so that its next sample
  // reads them afresh instead of reusing those from earlier ticks.
  void slowReadingsDue() override { network_.invalidateAddresses(); }
  // gpu_, thermal_, files_ and the profile source are left as they are.
  void reset() override {
    cpu_.reset();
    memory_.reset();
    disk_.reset();
    network_.reset();
    processes_.reset();
  }

 private:
  // Only the root is set; every other option keeps DiskCollector's default.
  static DiskCollector::Options diskOptions(const std::string& root) {
    DiskCollector::Options options;
    options.root = root;
    return options;
  }

  // The comparison is on the exact string, so a root such as "/." counts as a fixture tree and
  // leaves linkKinds at its default.
  static NetworkCollector::Options networkOptions(const std::string& root) {
    NetworkCollector::Options options;
    options.root = root;
    // Netlink speaks of this machine only, not of a fixture tree.
    if (root == "/") options.linkKinds = readLinkKinds;
    return options;
  }

  CPUCollector cpu_;
  MemoryCollector memory_;
  DiskCollector disk_;
  NetworkCollector network_;
  ProcessCollector processes_;
  GPUCollector gpu_;
  ThermalReader thermal_;
  KernelFiles files_;
  std::string root_;
  std::shared_ptr<PowerProfileSource> profiles_;
};

}  // namespace

// The caller owns the result; nothing in this file keeps a reference to it.
std::unique_ptr<TelemetrySources> makeSystemSources(const std::string& root) {
  return std::make_unique<SystemSources>(root);
}

}  // namespace kivo
