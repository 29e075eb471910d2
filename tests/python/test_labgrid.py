"""The labgrid driver, from labgrid environment files that import vistrel.labgrid: on the
simulator's port as a RawSerialPort, through ser2net as a NetworkSerialPort (raw and
rfc2217), and bound to a USBSerialPort."""

from __future__ import annotations

from pathlib import Path

import pytest

import vistrel
from vistrel.sim import Simulator

labgrid_environment = pytest.importorskip("labgrid.environment")


def target_of(tmp_path: Path, resources: str, driver: str = "VistrelDriver: {}"):
    environment = tmp_path / "bench.yaml"
    environment.write_text("targets:\n"
                           "  main:\n"
                           "    resources:\n"
                           f"      {resources}\n"
                           "    drivers:\n"
                           f"      {driver}\n"
                           "imports:\n"
                           "  - vistrel.labgrid\n")
    return labgrid_environment.Environment(str(environment)).get_target("main")


def test_raw_serial_port(tmp_path: Path, simulator: Simulator) -> None:
    target = target_of(tmp_path, f"RawSerialPort: {{port: '{simulator.port}'}}", "VistrelDriver: {timeout: 1.5}")
    driver = target.get_driver("VistrelDriver")
    assert driver.url == simulator.port
    assert driver.device.timeout == 1.5
    assert driver.system_information().firmware == "2.7"
    assert [record.slot for record in driver.profiles()] == list(range(8))
    edid = bytes(range(256))
    driver.upload({2: edid}, verify=True)
    assert driver.download([2]) == {2: edid}
    driver.reset("all")
    driver.preset("day-max")
    driver.set_signals(DI_KL_58xd=7)
    assert driver.signals()["DI_KL_58xd"] == 7
    target.deactivate(driver)
    with pytest.raises(Exception):
        driver.system_information()


def test_network_serial_port_through_ser2net(tmp_path: Path, served_simulator: tuple) -> None:
    simulator, protocol, port = served_simulator
    target = target_of(tmp_path, f"NetworkSerialPort: {{host: '127.0.0.1', port: {port}, protocol: {protocol}}}")
    driver = target.get_driver("VistrelDriver")
    scheme = "socket" if protocol == "raw" else "rfc2217"
    assert driver.url == f"{scheme}://127.0.0.1:{port}"
    assert driver.system_information().hardware == "1.3.B"
    assert driver.signals()["DI_KL_58xs"] == 80
    assert simulator.requests()[0] == '{"category":"system","case":"get","sort":"information"}'


def test_failures_are_the_packages_exceptions(tmp_path: Path) -> None:
    with Simulator([{"reply": "silent"}]) as sim:
        target = target_of(tmp_path, f"RawSerialPort: {{port: '{sim.port}'}}", "VistrelDriver: {timeout: 0.2}")
        with pytest.raises(vistrel.ReplyTimeoutError):
            target.get_driver("VistrelDriver").system_information()


def test_binds_to_a_usb_serial_port(tmp_path: Path) -> None:
    try:
        target = target_of(tmp_path, "USBSerialPort: {match: {ID_SERIAL_SHORT: 'no-such-box'}}")
    except Exception as error:  # labgrid's udev monitor needs pyudev and a readable udev database
        pytest.skip(f"USBSerialPort cannot be made here: {error}")
    driver = target.get_driver("VistrelDriver", activate=False)
    assert type(driver.port).__name__ == "USBSerialPort"
