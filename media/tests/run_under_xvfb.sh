#!/bin/sh
# Runs a test program on a virtual X screen of its own (Xvfb), where the camera can grab
# real desktop pixels. Without Xvfb the test is skipped (77) with a message saying why;
# under CI (CI=true, as .ci/run sets) it fails instead, since a skip would hide that
# nothing ran.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "Xvfb is not installed (Debian: xvfb): the capture tests need a virtual X screen; CI=true, so the test fails rather than skip"
    exit 1
  fi
  echo "Xvfb is not installed (Debian: xvfb): the capture tests need a virtual X screen; skipped"
  exit 77
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
