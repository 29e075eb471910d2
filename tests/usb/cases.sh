# The cases run in the guest (busybox sh), against real USB CDC-ACM ports: /dev/ttyACM0 is a
# plain ACM gadget (port on interface 0) served by vistrel-sim, /dev/ttyACM1 a composite gadget
# (an ECM network function first, its ACM port on interface 2) that nothing serves: its gadget
# tty is never opened, so the device never takes what the host sends.
#
# Each case_NAME function runs commands with run() and judges them with expect(); a case passes
# when nothing it expected went otherwise. Output: one marked line per case, then a summary.

G=/sys/kernel/config/usb_gadget
SIM_LOG=/tmp/sim.log
PLAIN_BY_ID=/dev/serial/by-id/usb-STMicroelectronics_Vistrel_0123-if00
COMPOSITE_BY_ID=/dev/serial/by-id/usb-STMicroelectronics_Vistrel_0456-if02

now_cs() { awk '{ printf "%d\n", $1 * 100 }' /proc/uptime; }

# The gadgets ------------------------------------------------------------------------------

# gadget NAME SERIAL FUNCTION...: a gadget 0483:5740 with these functions, in this order.
gadget() {
  local g=$G/$1 serial=$2
  shift 2
  mkdir $g $g/strings/0x409 $g/configs/c.1 || return 1
  echo 0x0483 >$g/idVendor
  echo 0x5740 >$g/idProduct
  echo STMicroelectronics >$g/strings/0x409/manufacturer
  echo Vistrel >$g/strings/0x409/product
  echo $serial >$g/strings/0x409/serialnumber
  for f in "$@"; do
    mkdir $g/functions/$f && ln -s $g/functions/$f $g/configs/c.1/ || return 1
  done
}

# wait_path PATH present|absent: waits up to 10 s; fails when it does not happen.
wait_path() {
  local i=0
  while [ $i -lt 100 ]; do
    if [ "$2" = present ] && [ -e "$1" ]; then return 0; fi
    if [ "$2" = absent ] && [ ! -e "$1" ]; then return 0; fi
    usleep 100000
    i=$((i + 1))
  done
  return 1
}

bind() { echo "$2" >$G/$1/UDC; }
unbind() { echo "" >$G/$1/UDC; }

# bind_and_wait NAME UDC PORT: binds and waits for the host's port and its udev links.
bind_and_wait() {
  bind $1 $2 && wait_path $3 present && udevadm settle -t 10
}

# The simulator on the plain gadget's device side; extra arguments are its options.
start_sim() {
  stop_sim
  rm -f /tmp/sim.out
  vistrel-sim --port /dev/ttyGS0 --log $SIM_LOG "$@" >/tmp/sim.out 2>/tmp/sim.err &
  SIM_PID=$!
  local i=0
  while [ $i -lt 50 ] && [ ! -s /tmp/sim.out ]; do usleep 100000; i=$((i + 1)); done
  [ "$(head -n1 /tmp/sim.out)" = /dev/ttyGS0 ]
}

stop_sim() {
  if [ -n "$SIM_PID" ]; then
    kill $SIM_PID 2>/dev/null
    wait $SIM_PID 2>/dev/null
    SIM_PID=
  fi
}

setup() {
  gadget plain 0123 acm.plain || return 1
  gadget composite 0456 ecm.composite acm.composite || return 1
  bind_and_wait plain dummy_udc.0 /dev/ttyACM0 || return 1
  bind_and_wait composite dummy_udc.1 /dev/ttyACM1 || return 1
  start_sim
}

# Running and judging ----------------------------------------------------------------------

# run COMMAND...: standard output in /tmp/out, standard error in /tmp/err, the exit status in
# $status, the time taken in $took (hundredths of a second).
run() {
  local t0
  t0=$(now_cs)
  "$@" >/tmp/out 2>/tmp/err </dev/null
  status=$?
  took=$(($(now_cs) - t0))
}

problem() { problems="$problems  $*
"; }

# expect STATUS STDOUT STDERR [MAX_SECONDS]: the last run() gave exactly these (STDOUT and STDERR
# without their final line end; "-" leaves one unchecked).
expect() {
  [ "$1" = - ] || [ "$status" = "$1" ] || problem "exit status $status, expected $1"
  if [ "$2" != - ]; then
    if [ -z "$2" ]; then : >/tmp/want; else printf '%s\n' "$2" >/tmp/want; fi
    cmp -s /tmp/want /tmp/out || problem "standard output: $(head -c 300 /tmp/out | tr '\n' '|')"
  fi
  if [ "$3" != - ]; then
    if [ -z "$3" ]; then : >/tmp/want; else printf '%s\n' "$3" >/tmp/want; fi
    cmp -s /tmp/want /tmp/err || problem "standard error: $(head -c 300 /tmp/err | tr '\n' '|')"
  fi
  if [ -n "$4" ] && [ "$took" -gt $(($4 * 100)) ]; then
    problem "took $took/100 s, at most $4 s expected"
  fi
}

# expect_file_same A B: the two files hold the same bytes.
expect_file_same() { cmp -s "$1" "$2" || problem "$1 and $2 differ"; }

run_cases() {
  local names="$*" name passed=0 failed=0 t0
  [ -n "$names" ] || names=$(sed -n 's/^case_\([a-z0-9_]*\)() {.*/\1/p' /vistrel/cases.sh)
  if ! setup; then
    echo "usb-vm: FAIL setup: the gadgets or the simulator did not come up"
    dmesg | tail -n 20 | sed 's/^/  /'
    cat /tmp/sim.err 2>/dev/null | sed 's/^/  /'
    echo "usb-vm: summary: 0 passed, 1 failed"
    return
  fi
  for name in $names; do
    problems=
    t0=$(now_cs)
    case_$name
    t0=$(($(now_cs) - t0))
    if [ -z "$problems" ]; then
      passed=$((passed + 1))
      echo "usb-vm: PASS $name ($((t0 / 100)).$((t0 % 100 / 10)) s)"
    else
      failed=$((failed + 1))
      echo "usb-vm: FAIL $name"
      printf '%s' "$problems"
    fi
  done
  stop_sim
  echo "usb-vm: summary: $passed passed, $failed failed"
}

# The cases --------------------------------------------------------------------------------

SYSTEM_INFORMATION='system information:
hardware version: 1.3.B
firmware version: 2.7
json schema version: 1.1
schema url: https://vistrel.example/schema/device-1.1.json'

PROFILE_LIST='+-------------------------------------------------------------------------------------------------+
| Available profiles:                                                                             |
|-------------------------------------------------------------------------------------------------|
| profile slot | resolution   | screen size | part number   | data string     | ECU     | CAN BUS |
|-------------------------------------------------------------------------------------------------|
|      0       | 1920x720  px | 12.3"       | VST CL 12.3   | "FID-CLUSTER "  | iID/FID | MIB     |
|      1       | 1920x720  px | 10.3"       | VST CID 10.25 | "CENTER-DISP "  | ABT     | MIB     |
|      2       | 1280x720  px |  7.0"       | VST HUD 7.0   | "HEAD-UP     "  | HUD     | AB      |
|      3       | 1920x1080 px | 15.6"       | VST PID 15.6  | "PASSENGER   "  | PID     | AB      |
|      4       | 1280x800  px | 10.1"       | VST CDD 10.1  | "CDD-LOWER   "  | CDD     | MIB     |
|      5       | 2880x1080 px | 14.5"       | VST WIDE 14.5 | "PANORAMA    "  | ABT     | AB      |
|      6       | 1024x600  px |  7.0"       | VST AUX 7.0   | "SERVICE     "  | NONE    | NONE    |
|      7       | 2560x720  px | 14.2"       | VST CL 14.2   | "DUAL-CL     "  | iID/FID | MIB     |
+-------------------------------------------------------------------------------------------------+'

case_list_two_devices() {
  run vistrel -l
  expect 0 'Found devices:
/dev/ttyACM0
/dev/ttyACM1
' '' 5
}

case_udev_rule_and_by_id() {
  udevadm info /dev/ttyACM0 >/tmp/info 2>&1
  grep -qx 'E: ID_MM_DEVICE_IGNORE=1' /tmp/info || problem "the rule did not apply to /dev/ttyACM0: $(tr '\n' '|' </tmp/info)"
  [ "$(readlink -f $PLAIN_BY_ID)" = /dev/ttyACM0 ] || problem "$PLAIN_BY_ID does not lead to /dev/ttyACM0"
  [ "$(readlink -f $COMPOSITE_BY_ID)" = /dev/ttyACM1 ] || problem "$COMPOSITE_BY_ID does not lead to /dev/ttyACM1"
  run vistrel -c $PLAIN_BY_ID system information
  expect 0 "$SYSTEM_INFORMATION" '' 5
}

case_system_information() {
  run vistrel -c /dev/ttyACM0 system information
  expect 0 "$SYSTEM_INFORMATION" '' 5
}

case_profile_list() {
  run vistrel -c /dev/ttyACM0 profile list
  expect 0 "$PROFILE_LIST" '' 5
}

case_download_upload_download() {
  rm -f /tmp/slot3.bin /tmp/slot5.bin /tmp/again.bin
  run vistrel -c /dev/ttyACM0 profile download 3 /tmp/slot3.bin 5 /tmp/slot5.bin
  expect 0 'Profile 3 successfully downloaded and saved to file "/tmp/slot3.bin".
Profile 5 successfully downloaded and saved to file "/tmp/slot5.bin".' '' 5
  [ "$(wc -c </tmp/slot3.bin)" -eq 256 ] || problem "slot3.bin is not 256 bytes"
  run vistrel -c /dev/ttyACM0 profile upload -t 1 3 /tmp/slot5.bin
  expect 0 - '' 3
  run vistrel -c /dev/ttyACM0 profile download 3 /tmp/again.bin
  expect 0 'Profile 3 successfully downloaded and saved to file "/tmp/again.bin".' '' 5
  expect_file_same /tmp/slot5.bin /tmp/again.bin
}

case_reset() {
  run vistrel -c /dev/ttyACM0 profile reset -t 1 3
  expect 0 - '' 3
  run vistrel -c /dev/ttyACM0 profile list
  expect 0 "$PROFILE_LIST" '' 5
}

case_verified_upload() {
  rm -f /tmp/slot2.bin /tmp/back.bin
  run vistrel -c /dev/ttyACM0 profile download 2 /tmp/slot2.bin
  expect 0 - '' 5
  run env VISTREL_VERIFY=1 vistrel -c /dev/ttyACM0 profile upload -t 1 6 /tmp/slot2.bin
  expect 0 - '' 6
  run vistrel -c /dev/ttyACM0 profile download 6 /tmp/back.bin
  expect 0 - '' 5
  expect_file_same /tmp/slot2.bin /tmp/back.bin
  run vistrel -c /dev/ttyACM0 profile reset -t 1 6
  expect 0 - '' 3
}

# The composite gadget's tty is never opened on the device side: nothing the host writes is
# taken, and closing the port must not wait for it.
case_stopped_reading() {
  run vistrel -c /dev/ttyACM1 system information -t 1
  expect 1 '' 'std::runtime_error - waiting for result timeouted' 2
  run vistrel -c /dev/ttyACM1 profile list -t 1
  expect 1 '' 'std::runtime_error - waiting for result timeouted' 2
  run vistrel -c /dev/ttyACM1 profile download -t 1 0 /tmp/never.bin
  expect 1 '' 'std::runtime_error - waiting for result timeouted' 2
  [ ! -e /tmp/never.bin ] || problem "a download that failed left /tmp/never.bin"
  # Upload and reset succeed in silence, but only once the device has taken the request.
  dd if=/dev/zero of=/tmp/blank.bin bs=256 count=1 2>/dev/null
  run vistrel -c /dev/ttyACM1 profile upload -t 1 0 /tmp/blank.bin
  expect 1 '' 'std::runtime_error - the device did not take the request' 2
  run vistrel -c /dev/ttyACM1 profile reset -t 1 0
  expect 1 '' 'std::runtime_error - the device did not take the request' 2
  run vistrel -c /dev/ttyACM1 system information -t 0
  expect 1 '' 'std::runtime_error - waiting for result timeouted' 1
}

case_stopped_reading_dimming() {
  run vistrel-dimming -c /dev/ttyACM1 get
  expect 1 '' 'Communication from device failed!' 2
  # A set that never reached the device is no silent success.
  run vistrel-dimming -c /dev/ttyACM1 set DI_KL_58xs=40
  expect 1 '' 'Communication from device failed!' 2
}

case_dimming() {
  run vistrel-dimming -l
  expect 0 'ttyACM0
ttyACM1' '' 5
  run vistrel-dimming -c /dev/ttyACM0 set DI_KL_58xs=40 RLS_Vorfeldhelligkeit_Boost=bis_9412_Lux
  expect 0 '' '' 5
  run vistrel-dimming -c /dev/ttyACM0 get
  expect 0 'DI_KL_58xd=200
DI_KL_58xs=40
DI_Display_Nachtdesign=0
DI_KL_58xt=50
LS_Helligkeit_FW=Init
RLS_Vorfeldhelligkeit_Boost=bis_9412_Lux' '' 5
  run vistrel-dimming -c /dev/ttyACM0 preset night-max
  expect 0 '' '' 5
  run vistrel-dimming -c $PLAIN_BY_ID get
  expect 0 - '' 5
  grep -q '^DI_Display_Nachtdesign=1$' /tmp/out || problem "the night-max preset did not set DI_Display_Nachtdesign: $(tr '\n' ' ' </tmp/out)"
}

# One program holds the port (an upload waits out its time-out); a second one is refused at once.
two_programs() {
  local as=$1 first
  vistrel -c /dev/ttyACM0 profile download 4 /tmp/held.bin >/dev/null 2>&1 || problem "cannot download slot 4"
  chmod a+r /tmp/held.bin
  $as vistrel -c /dev/ttyACM0 profile upload -t 3 4 /tmp/held.bin >/tmp/first.out 2>&1 &
  first=$!
  usleep 700000
  run $as vistrel -c /dev/ttyACM0 system information
  expect 1 '' 'boost::system::system_error - port:1/open: Port is in use by another program [port:1]' 1
  run $as vistrel-dimming -c /dev/ttyACM0 get
  expect 1 '' 'Cannot connect to the device!' 1
  wait $first || problem "the first program failed: $(cat /tmp/first.out)"
  run $as vistrel -c /dev/ttyACM0 profile reset -t 1 4
  expect 0 '' '' 3
}

case_two_programs() { two_programs; }

as_bench() { su -s /bin/sh bench -c "$*"; }

case_two_programs_unprivileged() {
  run as_bench id -u
  expect 0 1000 '' 5
  ls -l /dev/ttyACM0 | grep -q '^crw-rw---- .* root  *dialout ' || problem "/dev/ttyACM0 is not root:dialout 0660: $(ls -l /dev/ttyACM0)"
  two_programs as_bench
}

# The simulator holds its reply for 3 s; the gadget is unbound meanwhile.
case_unplug_mid_exchange() {
  local t0 first
  start_sim --fault '{"category":"system","delay_ms":3000}' || problem "the simulator did not start"
  vistrel -c /dev/ttyACM0 system information -t 5 >/tmp/unplug.out 2>/tmp/unplug.err &
  first=$!
  usleep 1000000
  t0=$(now_cs)
  unbind plain
  wait $first
  status=$?
  took=$(($(now_cs) - t0))
  [ $status = 1 ] || problem "exit status $status after the unplug, expected 1"
  [ $took -le 100 ] || problem "ended $took/100 s after the unplug, at most 1 s expected"
  [ ! -s /tmp/unplug.out ] || problem "standard output: $(cat /tmp/unplug.out)"
  [ "$(cat /tmp/unplug.err)" = 'boost::system::system_error - asio.misc:2/read_some: End of file [asio.misc:2]' ] ||
    problem "standard error: $(tr '\n' '|' </tmp/unplug.err)"
  grep -q '"sort":"information"' $SIM_LOG || problem "the simulator never received the request: $(tr '\n' '|' <$SIM_LOG)"

  unbind composite
  wait_path /dev/ttyACM0 absent || problem "/dev/ttyACM0 stayed"
  wait_path /dev/ttyACM1 absent || problem "/dev/ttyACM1 stayed"
  run vistrel -l
  expect 0 'Found devices:
' '' 5

  bind_and_wait plain dummy_udc.0 /dev/ttyACM0 || problem "/dev/ttyACM0 did not come back"
  # The reply held over the unplug falls due meanwhile: it must never reach the host.
  stty -F /dev/ttyACM0 raw -echo
  timeout 3 cat /dev/ttyACM0 >/tmp/stale
  [ ! -s /tmp/stale ] || problem "bytes from before the unplug came after it: $(head -c 200 /tmp/stale)"
  start_sim || problem "the simulator did not start again"
  run vistrel -c /dev/ttyACM0 system information
  expect 0 "$SYSTEM_INFORMATION" '' 5
  bind_and_wait composite dummy_udc.1 /dev/ttyACM1 || problem "/dev/ttyACM1 did not come back"
  run vistrel -l
  expect 0 'Found devices:
/dev/ttyACM0
/dev/ttyACM1
' '' 5
}

