"""vistrel.Device against the simulator: each method, its requests and results compared with
what the programs send and print, each failure kind with the programs' own line, and the
arguments refused before anything is sent."""

from __future__ import annotations

import base64
import json
import sys
import threading
import time
from pathlib import Path

import pytest

import vistrel
from vistrel.sim import Simulator

from conftest import run


def test_system_information_is_what_vistrel_prints(simulator: Simulator, console: str) -> None:
    info = simulator.device().system_information()
    printed = run(console, "-c", simulator.port, "system", "information")
    assert printed.stdout.decode() == ("system information:\n"
                                       f"hardware version: {info.hardware}\n"
                                       f"firmware version: {info.firmware}\n"
                                       f"json schema version: {info.schema}\n"
                                       f"schema url: {info.schema_url}\n")
    assert (info.hardware, info.firmware, info.schema) == ("1.3.B", "2.7", "1.1")


def test_versions_come_from_the_device() -> None:
    with Simulator(arguments=["--hardware", "4.0.X", "--firmware", "9.12"]) as sim:
        info = sim.device().system_information()
    assert (info.hardware, info.firmware) == ("4.0.X", "9.12")


def test_profiles_are_the_rows_of_profile_list(simulator: Simulator, console: str) -> None:
    records = simulator.device().profiles()
    table = run(console, "-c", simulator.port, "profile", "list").stdout.decode().splitlines()
    rows = [line for line in table if line.startswith("|      ")]
    assert [record.slot for record in records] == list(range(8))
    assert rows == [f"|      {record.slot}       | {record.row} |" for record in records]
    first = records[0]
    assert len(first.edid) == 256
    assert first.resolution == (1920, 720)
    assert first.screen_size == 12.3
    assert first.part_number == "VST CL 12.3"
    assert first.data_string == "FID-CLUSTER"
    assert (first.ecu, first.can_bus) == ("iID/FID", "MIB")
    assert (first.checksum_ok, first.header_ok, first.extension_checksum_ok) == (True, True, True)


def test_profile_fields_of_a_broken_edid(simulator: Simulator) -> None:
    box = simulator.device()
    broken = bytearray(256)
    box.upload({4: bytes(broken)})
    record = next(record for record in box.profiles() if record.slot == 4)
    assert record.edid == bytes(256)
    assert (record.resolution, record.screen_size, record.part_number, record.data_string) == (None, None, None, None)
    assert (record.ecu, record.can_bus, record.extension_checksum_ok) == (None, None, None)
    assert (record.checksum_ok, record.header_ok) == (True, False)
    assert record.row.startswith("<EDID unrecognized header pattern> unknown  | unknown    | unknown    ")


def test_download_matches_the_files_of_profile_download(simulator: Simulator, console: str, tmp_path: Path) -> None:
    downloaded = simulator.device().download([3, 0])
    assert list(downloaded) == [3, 0]
    assert run(console, "-c", simulator.port, "profile", "download", "3", str(tmp_path / "3.bin"), "0",
               str(tmp_path / "0.bin")).returncode == 0
    assert downloaded[3] == (tmp_path / "3.bin").read_bytes()
    assert downloaded[0] == (tmp_path / "0.bin").read_bytes()
    python_request, console_request = simulator.requests()
    assert python_request == console_request


def test_upload_sends_what_vistrel_sends_and_verifies(simulator: Simulator, console: str, tmp_path: Path) -> None:
    box = simulator.device()
    edid = box.download(5)[5][:128] + bytes(range(128))
    (tmp_path / "panel.bin").write_bytes(edid)
    box.upload({2: edid}, verify=True)
    assert box.download(2) == {2: edid}
    assert run(console, "-c", simulator.port, "profile", "upload", "2", str(tmp_path / "panel.bin")).returncode == 0
    requests = simulator.requests()
    uploads = [line for line in requests if '"sort":"upload"' in line]
    assert len(uploads) == 2 and uploads[0] == uploads[1]
    assert json.loads(uploads[0])["data"] == [{"profile": 2, "edid": base64.b64encode(edid).decode()}]


def test_bytearray_and_memoryview_are_taken(simulator: Simulator) -> None:
    box = simulator.device()
    edid = bytes(range(256))
    box.upload({1: bytearray(edid), 6: memoryview(edid)})
    assert box.download([1, 6]) == {1: edid, 6: edid}


def download_reply(slots: dict) -> dict:
    """A fault rule that answers downloads with these slots' EDIDs."""
    data = [{"profile": slot, "edid": base64.b64encode(edid).decode()} for slot, edid in slots.items()]
    reply = {"category": "user profiles", "case": "state", "sort": "download", "data": data}
    return {"category": "user profiles", "sort": "download", "reply": "text", "text": json.dumps(reply)}


@pytest.mark.parametrize("returned, slots, line", [
    ({2: bytes(256)}, [2], "Profile 2 read back from the device differs from what was uploaded."),
    ({}, [2], "Profile 2 was not read back from the device after the upload."),
])
def test_verify_names_the_slots_that_do_not_hold_the_upload(returned: dict, slots: list, line: str) -> None:
    with Simulator([download_reply(returned)]) as sim:
        with pytest.raises(vistrel.VerifyError) as failure:
            sim.device(timeout=0.2).upload({2: bytes(range(256))}, verify=True)
        assert str(failure.value) == line
        assert failure.value.slots == slots
        assert '"sort":"download"' in sim.requests()[-1]


def test_download_fails_for_a_slot_that_does_not_come_back() -> None:
    with Simulator([download_reply({1: bytes(range(256))})]) as sim:
        with pytest.raises(vistrel.Error) as failure:
            sim.device().download([1, 4])
    assert str(failure.value) == "Profile 4 was not returned by the device."
    assert type(failure.value) is vistrel.Error


@pytest.mark.parametrize("slots, numbers", [
    ("all", list(range(8))),
    ([5, 2], [5, 2]),
    (7, [7]),
    (range(2), [0, 1]),
])
def test_reset_sends_the_slots(simulator: Simulator, slots: object, numbers: list) -> None:
    simulator.device(timeout=0.2).reset(slots)
    (request,) = simulator.requests()
    sent = json.loads(request)
    assert (sent["case"], sent["sort"]) == ("set", "reset")
    assert [item["profile"] for item in sent["data"]] == numbers


def test_reset_restores_the_default(simulator: Simulator) -> None:
    box = simulator.device(timeout=0.2)
    default = box.download(3)[3]
    box.upload({3: bytes(range(256))})
    box.reset([3])
    assert box.download(3)[3] == default


def test_signals_are_what_vistrel_dimming_prints(simulator: Simulator, dimming_cli: str) -> None:
    values = simulator.device().signals()
    printed = run(dimming_cli, "-c", simulator.port, "get").stdout.decode().splitlines()
    assert list(values) == list(vistrel.SIGNALS) == [line.split("=")[0] for line in printed]
    assert values == {
        "DI_KL_58xd": 200,
        "DI_KL_58xs": 80,
        "DI_Display_Nachtdesign": False,
        "DI_KL_58xt": 50,
        "LS_Helligkeit_FW": "Init",
        "RLS_Vorfeldhelligkeit_Boost": "bis_6428_Lux",
    }
    first, second = simulator.requests()
    assert first == second


def test_unavailable_signal_is_none() -> None:
    with Simulator([{"category": "CAN", "unavailable": [5]}]) as sim:
        assert sim.device().signals()["LS_Helligkeit_FW"] is None


def test_set_signals_sends_what_vistrel_dimming_sends(simulator: Simulator, dimming_cli: str) -> None:
    box = simulator.device()
    box.set_signals(DI_KL_58xd=150, DI_Display_Nachtdesign=True, LS_Helligkeit_FW=12.5,
                    RLS_Vorfeldhelligkeit_Boost=vistrel.LUX_BANDS[3], DI_KL_58xs="Fehler")
    assert run(dimming_cli, "-c", simulator.port, "set", "DI_KL_58xd=150", "DI_Display_Nachtdesign=1",
               "LS_Helligkeit_FW=12.5", f"RLS_Vorfeldhelligkeit_Boost={vistrel.LUX_BANDS[3]}",
               "DI_KL_58xs=Fehler").returncode == 0
    python_request, program_request = simulator.requests()
    assert python_request == program_request
    values = box.signals()
    assert (values["DI_KL_58xd"], values["DI_Display_Nachtdesign"]) == (150, True)
    assert values["RLS_Vorfeldhelligkeit_Boost"] == vistrel.LUX_BANDS[3]


@pytest.mark.parametrize("name", vistrel.PRESETS)
def test_preset_sends_what_vistrel_dimming_sends(simulator: Simulator, dimming_cli: str, name: str) -> None:
    simulator.device().preset(name)
    assert run(dimming_cli, "-c", simulator.port, "preset", name).returncode == 0
    python_request, program_request = simulator.requests()
    assert python_request == program_request


# Each failure kind, raised with the line that the program prints for the same fault: the
# program's words (vistrel's with -t 1, or vistrel-dimming's) beside the call.
FAILURES = [
    ([{"reply": "silent"}], lambda box: box.system_information(), ["system", "information", "-t", "1"],
     vistrel.ReplyTimeoutError),
    ([{"reply": "broken-line"}], lambda box: box.system_information(), ["system", "information", "-t", "1"],
     vistrel.Error),
    ([{"reply": "garbage", "garbage": "hello"}], lambda box: box.download(1),
     ["profile", "download", "-t", "1", "1", "/dev/null"], vistrel.Error),
    ([{"category": "user profiles", "reply": "error", "number": 0x0405, "message": "busy"}],
     lambda box: box.reset([1]), ["profile", "reset", "-t", "1", "1"], vistrel.RefusalError),
    ([{"reply": "json-error", "number": 7, "message": "bad", "position": 12}],
     lambda box: box.system_information(), ["system", "information", "-t", "1"], vistrel.RefusalError),
    ([{"category": "CAN", "reply": "silent"}], lambda box: box.signals(), ["get"], vistrel.ReplyTimeoutError),
    ([{"category": "CAN", "reply": "error", "number": 0x0307, "message": "locked", "signal": 1}],
     lambda box: box.set_signals(DI_KL_58xd=1), ["set", "DI_KL_58xd=1"], vistrel.RefusalError),
]


@pytest.mark.parametrize("rules, call, words, kind", FAILURES)
def test_failure_is_raised_with_the_programs_line(rules: list, call, words: list, kind: type, console: str,
                                                  dimming_cli: str) -> None:
    program = dimming_cli if words[0] in ("get", "set") else console
    with Simulator(rules) as sim:
        with pytest.raises(vistrel.Error) as failure:
            call(sim.device(timeout=1))
    with Simulator(rules) as sim:
        printed = run(program, "-c", sim.port, *words)
    assert type(failure.value) is kind
    assert printed.returncode == 1
    assert printed.stderr.decode() == str(failure.value) + "\n"
    assert failure.value.line == str(failure.value)


def test_refusal_carries_the_devices_number_and_message() -> None:
    rule = {"category": "user profiles", "reply": "error", "number": 0x0405, "message": "busy"}
    with Simulator([rule]) as sim:
        with pytest.raises(vistrel.RefusalError) as failure:
            sim.device().download(1)
    assert (failure.value.number, failure.value.message) == (0x0405, "busy")
    assert str(failure.value).endswith(" - [User profiles/error - busy (5)]")


def test_signal_refusal_carries_the_devices_message() -> None:
    rule = {"category": "CAN", "reply": "error", "number": 0x0307, "message": "locked", "signal": 1}
    with Simulator([rule]) as sim:
        with pytest.raises(vistrel.RefusalError) as failure:
            sim.device().signals()
    assert (failure.value.number, failure.value.message) == (None, "locked")


OPEN_FAILED = "boost::system::system_error - system:2/open: No such file or directory [system:2]"


@pytest.mark.parametrize("call, line", [
    (lambda box: box.system_information(), OPEN_FAILED),
    (lambda box: box.reset("all"), OPEN_FAILED),
    (lambda box: box.signals(), "Cannot connect to the device!"),
])
def test_a_port_that_cannot_be_opened_is_a_port_error(call, line: str, tmp_path: Path) -> None:
    with pytest.raises(vistrel.PortError) as failure:
        call(vistrel.Device(str(tmp_path / "no-such-port"), timeout=0.5))
    assert str(failure.value) == line


def test_a_closed_server_port_is_a_port_error(free_tcp_port: int, console: str) -> None:
    port = f"socket://127.0.0.1:{free_tcp_port}"
    with pytest.raises(vistrel.PortError) as failure:
        vistrel.Device(port, timeout=1).system_information()
    assert run(console, "-c", port, "system", "information", "-t", "1").stderr.decode() == str(failure.value) + "\n"


def test_through_ser2net(served_simulator: tuple) -> None:
    simulator, protocol, port = served_simulator
    scheme = "socket" if protocol == "raw" else "rfc2217"
    box = vistrel.Device(f"{scheme}://127.0.0.1:{port}")
    assert box.system_information().firmware == "2.7"
    edid = bytes(range(255, -1, -1))
    box.upload({6: edid}, verify=True)
    assert box.download(6) == {6: edid}
    box.set_signals(DI_KL_58xt=42)
    assert box.signals()["DI_KL_58xt"] == 42


# Arguments that are refused before anything is sent.
@pytest.mark.parametrize("call, error", [
    (lambda box: box.download(8.0), TypeError),
    (lambda box: box.download(True), TypeError),
    (lambda box: box.download([1, "2"]), TypeError),
    (lambda box: box.download("3"), TypeError),
    (lambda box: box.download(256), ValueError),
    (lambda box: box.download(-1), ValueError),
    (lambda box: box.download([]), ValueError),
    (lambda box: box.upload({1: bytes(255)}), ValueError),
    (lambda box: box.upload({1: bytes(257)}), ValueError),
    (lambda box: box.upload({1: "x" * 256}), TypeError),
    (lambda box: box.upload({1: bytes(256), 300: bytes(256)}), ValueError),
    (lambda box: box.upload([(1, bytes(256))]), TypeError),
    (lambda box: box.upload({}), ValueError),
    (lambda box: box.reset("some"), ValueError),
    (lambda box: box.reset([0, 8, 256]), ValueError),
    (lambda box: box.set_signals(), TypeError),
    (lambda box: box.set_signals(DI_KL_58xq=1), TypeError),
    (lambda box: box.set_signals(DI_KL_58xd=1, DI_KL_58xs=999), ValueError),
    (lambda box: box.set_signals(DI_KL_58xd=-1), ValueError),
    (lambda box: box.set_signals(DI_KL_58xd=float("nan")), ValueError),
    (lambda box: box.set_signals(DI_KL_58xd=True), TypeError),
    (lambda box: box.set_signals(DI_KL_58xd=[1]), TypeError),
    (lambda box: box.set_signals(DI_KL_58xd=None), ValueError),
    (lambda box: box.set_signals(RLS_Vorfeldhelligkeit_Boost="bright"), ValueError),
    (lambda box: box.set_signals(DI_Display_Nachtdesign=2), ValueError),
    (lambda box: box.preset("dusk"), ValueError),
    (lambda box: box.preset(1), TypeError),
])
def test_bad_arguments_are_refused_before_sending(simulator: Simulator, call, error: type) -> None:
    with pytest.raises(error):
        call(simulator.device())
    assert simulator.requests() == []


@pytest.mark.parametrize("port, timeout, error", [
    ("", 2.0, ValueError),
    ("socket://bench7", 2.0, ValueError),
    ("rfc2217://[::1]", 2.0, ValueError),
    (7, 2.0, TypeError),
    ("/dev/ttyACM0", -1, ValueError),
    ("/dev/ttyACM0", float("inf"), ValueError),
    ("/dev/ttyACM0", "2", TypeError),
    ("/dev/ttyACM0", None, TypeError),
])
def test_bad_device_arguments(port: object, timeout: object, error: type) -> None:
    with pytest.raises(error):
        vistrel.Device(port, timeout)


def test_malformed_url_is_refused_with_vistrels_text(console: str) -> None:
    with pytest.raises(ValueError) as refusal:
        vistrel.Device("socket://bench7")
    printed = run(console, "-c", "socket://bench7", "system", "information")
    assert printed.stderr.decode() == f"std::runtime_error - {refusal.value}\n"


def test_time_out_is_kept_to_the_millisecond() -> None:
    with Simulator([{"reply": "silent"}]) as sim:
        box = sim.device(timeout=0.3)
        started = time.monotonic()
        with pytest.raises(vistrel.ReplyTimeoutError):
            box.system_information()
        waited = time.monotonic() - started
    # the time-out, and never the whole second that vistrel's -t would make of it
    assert 0.3 <= waited < 0.95


def test_a_time_out_past_a_century_is_a_century(simulator: Simulator) -> None:
    assert simulator.device(timeout=1e300).system_information().firmware == "2.7"


def test_trace_echoes_requests_and_replies(simulator: Simulator, capfd: pytest.CaptureFixture) -> None:
    simulator.device(trace=True).system_information()
    simulator.device().system_information()
    lines = capfd.readouterr().err.splitlines()
    assert lines[0] == 'sending  JSON <{"category":"system","case":"get","sort":"information"}'
    assert lines[2].startswith('received JSON <{"category":"system","case":"state","sort":"information"')
    assert len(lines) == 4


def test_the_gil_is_released_while_waiting() -> None:
    with Simulator([{"reply": "silent"}]) as sim:
        box = sim.device(timeout=1)
        ticks = 0
        done = threading.Event()

        def wait() -> None:
            with pytest.raises(vistrel.ReplyTimeoutError):
                box.system_information()
            done.set()

        waiter = threading.Thread(target=wait)
        waiter.start()
        while not done.is_set():
            ticks += 1
            time.sleep(0.01)
        waiter.join()
    assert ticks > 20  # this thread ran on through the second the other one waited


def test_one_device_in_two_threads_takes_one_call_at_a_time(simulator: Simulator) -> None:
    box = simulator.device()
    results = []
    errors = []

    def use(slot: int) -> None:
        try:
            for _ in range(5):
                results.append(box.download(slot)[slot][:8])
                box.system_information()
        except Exception as error:  # noqa: BLE001 - reported below
            errors.append(error)

    threads = [threading.Thread(target=use, args=(slot,)) for slot in (1, 2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
    assert len(results) == 10
    # The simulator logs the last close once it has seen it: wait for it.
    deadline = time.monotonic() + 5
    while simulator.log_lines().count("-- port closed") < 20 and time.monotonic() < deadline:
        time.sleep(0.01)
    events = [line.split(" ")[0] for line in simulator.log_lines() if not line.startswith("-- unread")]
    # every exchange alone on the port: opened, one request, its reply, closed
    assert events == ["--", "rx", "tx", "--"] * 20


def fake_usb_device(root: Path, name: str, vendor: int, product: int, ports: dict) -> None:
    """A USB device in a fake sysfs tree, laid out as Linux lays it out: its folder under
    devices/, its interfaces (number: tty name) in it, and a link to each in bus/usb/devices."""
    links = root / "bus" / "usb" / "devices"
    links.mkdir(parents=True, exist_ok=True)
    device = root / "devices" / "usb1" / name
    device.mkdir(parents=True)
    (device / "idVendor").write_text(f"{vendor:04x}\n")
    (device / "idProduct").write_text(f"{product:04x}\n")
    (links / name).symlink_to(device)
    for number, port in ports.items():
        interface = device / f"{name}:1.{number}"
        (interface / "tty" / port).mkdir(parents=True)
        (links / interface.name).symlink_to(interface)


def test_list_ports_is_what_vistrel_lists(console: str, tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    fake_usb_device(tmp_path, "1-2", 0x0483, 0x5740, {0: "ttyACM3", 2: "ttyACM4"})
    fake_usb_device(tmp_path, "1-3", 0x0483, 0x5741, {0: "ttyACM5"})  # another product
    fake_usb_device(tmp_path, "2-1", 0x0483, 0x5740, {0: "ttyACM0"})
    monkeypatch.setenv("VISTREL_SYSFS_ROOT", str(tmp_path / "bus" / "usb" / "devices"))
    printed = run(console, "-l").stdout.decode().splitlines()
    assert vistrel.list_ports() == printed[1:-1] == ["/dev/ttyACM3", "/dev/ttyACM4", "/dev/ttyACM0"]


def test_version_is_the_projects() -> None:
    cmake = (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
    assert f"project(vistrel VERSION {vistrel.__version__} " in cmake


def test_help_reads_well() -> None:
    text = vistrel.Device.__doc__ or ""
    assert "socket://HOST:PORT" in text
    for method in ("system_information", "profiles", "download", "upload", "reset", "signals", "set_signals",
                   "preset"):
        assert getattr(vistrel.Device, method).__doc__, method


THREADS_SCRIPT = """
import sys, threading, vistrel
from vistrel.sim import Simulator
with Simulator() as a, Simulator() as b:
    first = threading.Thread(target=lambda: a.device().signals())  # the first dimming call ends with its thread
    first.start()
    first.join()
    results, errors = {}, []
    def use(sim, key, base):
        try:
            box = sim.device()
            for step in range(3):
                box.set_signals(DI_KL_58xt=base + step)
                results[key] = box.signals()["DI_KL_58xt"]
        except Exception as error:
            errors.append(repr(error))
    other = threading.Thread(target=use, args=(a, "thread", 10))
    other.start()
    use(b, "main", 20)
    other.join()
    print(sorted(results.items()), errors)
"""


def test_dimming_signals_from_threads_of_a_fresh_process() -> None:
    printed = run(sys.executable, "-c", THREADS_SCRIPT)
    assert printed.stdout.decode() == "[('main', 22), ('thread', 12)] []\n"
    assert printed.stderr.decode() == ""
    assert printed.returncode == 0
