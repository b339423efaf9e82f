#!/usr/bin/env bash
# Runs a test program in a mount namespace of its own, where its bind mounts end with it, and
# tells it so; where no namespace can be had (not root), it runs as it is and skips those cases.
set -u
if unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private env KIVO_PRIVATE_MOUNTS=1 "$@"
fi
exec "$@"
