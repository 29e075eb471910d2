#!/usr/bin/env bash
# The harness refuses what it cannot run with one line and status 1, never a silent pass.
# Usage: harness_refusals.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A build folder with stand-ins for the programs: every refusal comes before they would run, and
# builds without the dimming programs (the sanitizer ones) check the refusals all the same.
build_dir=$work/build
for program in console/cli/vistrel tools/sim/vistrel-sim dimming/cli/vistrel-dimming; do
  mkdir -p "$build_dir/$(dirname "$program")"
  printf '#!/bin/sh\nexit 1\n' >"$build_dir/$program"
  chmod +x "$build_dir/$program"
done

# A stand-in for apt-get that reaches no registry.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "E: no registry" >&2\nexit 100\n' >"$work/bin/apt-get"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/apt-cache"
chmod +x "$work/bin/apt-get" "$work/bin/apt-cache"
mkdir -p "$work/empty-cache"

# check NAME EXPECTED_STDERR COMMAND...: exit status 1, nothing on standard output, exactly this
# line on standard error.
check() {
  local name=$1 expected=$2 status
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  status=$?
  if [ $status -ne 1 ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "$expected" ]; then
    echo "FAIL $name: status $status, stdout [$(cat "$work/out")], stderr [$(cat "$work/err")]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

usb_vm=$source_dir/scripts/usb-vm
check "qemu missing" "usb-vm: no-such-qemu is missing: run scripts/setup" \
  env VISTREL_USB_VM_QEMU=no-such-qemu "$usb_vm" --build "$build_dir"
check "no kernel package reachable" \
  "usb-vm: no kernel package: apt-get download linux-image-6.1.0-*-amd64 failed and $work/empty-cache holds none" \
  env PATH="$work/bin:$PATH" VISTREL_USB_VM_CACHE="$work/empty-cache" "$usb_vm" --build "$build_dir"
check "no such case" "usb-vm: no case \"nonsense\" (see scripts/usb-vm --list)" \
  "$usb_vm" --build "$build_dir" --case nonsense
check "programs not built" "usb-vm: $work/no-build/console/cli/vistrel is missing: build the default preset first" \
  "$usb_vm" --build "$work/no-build"
check "unknown argument" "usb-vm: unknown argument \"--fast\" (see scripts/usb-vm --help)" \
  "$usb_vm" --fast
exit $((failures > 0))
