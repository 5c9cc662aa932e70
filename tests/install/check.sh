# SPDX-License-Identifier: MIT
# Shared by the install checks: a scratch directory removed on exit, and fail(), which reports a
# failed check and lets the script go on, so one run lists every problem. A script ends with
# `[ "$failures" -eq 0 ]`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
