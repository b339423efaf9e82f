/*
 * Checks MonitorModel::query, which runs a job against the TimeSeriesStore on the model's worker
 * and hands the job's result to a callback on the GUI thread, tied to a context object. Jobs queue
 * behind work given earlier, such as addBookmark, so they see its effects. The answer is dropped
 * when its context or the model is gone, and without a history the job is skipped while the
 * callback still gets a default-constructed result. A last test follows notificationStatus as
 * notifiers are set and refresh.
 */
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "storage/StoreTime.h"
#include "storage/TimeSeriesStore.h"

#include <QThread>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::ModelRig;

TEST(ModelQuery, RunsOnTheWorkerAfterEarlierActionsAndAnswersOnTheGuiThread) {
  ModelRig rig;
  MonitorModel& model = *rig.model;
  model.addBookmark(QStringLiteral("asked before"));
  QObject page;
  QThread* jobThread = nullptr;
  QThread* doneThread = nullptr;
  std::optional<std::size_t> answer;
  model.query(
      &page,
      [&jobThread](TimeSeriesStore& store) {
        jobThread = QThread::currentThread();
        return store.events({EventKind::bookmark}, StoreTime::distantPast(), StoreTime::distantFuture(), 10)
            .size();
      },
      [&](std::size_t count) {
        doneThread = QThread::currentThread();
        answer = count;
      });
  EXPECT_FALSE(answer);  // never at once
  test::waitForWorker(model);
  ASSERT_EQ(answer, 1u);  // the bookmark given first was stored first
  EXPECT_NE(jobThread, QThread::currentThread());
  EXPECT_EQ(doneThread, QThread::currentThread());
}

TEST(ModelQuery, AnAnswerForAPageOrAModelThatIsGoneIsDropped) {
  ModelRig rig;
  int answers = 0;
  auto page = std::make_unique<QObject>();
  rig.model->query(
      page.get(), [](TimeSeriesStore&) { return 1; }, [&](int) { ++answers; });
  page.reset();
  test::waitForWorker(*rig.model);
  EXPECT_EQ(answers, 0);

  QObject other;
  rig.model->query(
      &other, [](TimeSeriesStore& store) { return store.statistics().events; },
      [&](std::int64_t) { ++answers; });
  rig.model.reset();  // the job still runs as the worker ends; its answer has nobody to go to
  QCoreApplication::processEvents();
  EXPECT_EQ(answers, 0);
}

TEST(ModelQuery, WithoutAHistoryTheJobDoesNotRunAndTheAnswerIsEmpty) {
  test::ModelWithoutHistory rig;
  MonitorModel& model = rig.model;
  ASSERT_FALSE(model.hasHistory());
  bool ran = false;
  std::optional<QString> answer;
  model.query(
      &model,
      [&ran](TimeSeriesStore&) {
        ran = true;
        return QStringLiteral("from the store");
      },
      [&](QString text) { answer = text; });
  test::waitForWorker(model);
  EXPECT_FALSE(ran);
  // The callback still ran, with a default-constructed QString in place of the job's result.
  EXPECT_EQ(answer, QString());
}

TEST(ModelNotifications, TheStatusSignalFollowsTheNotifiersPermission) {
  ModelRig rig;
  test::SignalCount changes(rig.model.get(), &MonitorModel::notificationStatusChanged);
  test::FakeNotifier notifier(NotificationStatus::denied);
  // Only changes of status are signalled: a refresh that reads the same status emits nothing.
  rig.model->setNotifier(&notifier);  // notDetermined without one, denied with this one
  EXPECT_EQ(changes.count(), 1);
  notifier.next = NotificationStatus::authorized;
  notifier.refreshStatus();
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(rig.model->notificationStatus(), NotificationStatus::authorized);
  notifier.refreshStatus();  // read again, unchanged
  EXPECT_EQ(changes.count(), 2);
  // Removing the notifier sets the status back to notDetermined, which counts as a change.
  rig.model->setNotifier(nullptr);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(rig.model->notificationStatus(), NotificationStatus::notDetermined);
  notifier.next = NotificationStatus::denied;
  notifier.refreshStatus();  // no longer the model's
  EXPECT_EQ(changes.count(), 3);
}

}  // namespace
}  // namespace kivo
