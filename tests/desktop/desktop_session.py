"""A private desktop session for window tests: Xvfb, a D-Bus session bus (which
starts the AT-SPI accessibility bus on demand) and orvalo-server, each started
here and stopped by process id. Nothing outside the given folder is written."""

import json
import os
import signal
import socket
import subprocess
import time
import urllib.request
from pathlib import Path


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _stop(process, grace_seconds=5):
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(grace_seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class DesktopSession:
    def __init__(self, folder: Path, server_binary: str, source_dir: str):
        self.folder = folder
        self._server_binary = server_binary
        self._source_dir = source_dir
        self._processes = []
        self.env = {}
        self.port = None
        self._xvfb_dir = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *failure):
        self.stop()

    def stop(self):
        for process in reversed(self._processes):
            _stop(process)
        self._processes.clear()
        if self._xvfb_dir is not None:
            subprocess.run([str(Path(self._source_dir) / "scripts/start-xvfb.sh"), "--stop", str(self._xvfb_dir)])
            self._xvfb_dir = None

    def _spawn(self, arguments, **options):
        process = subprocess.Popen(arguments, **options)
        self._processes.append(process)
        return process

    def _start(self):
        home = self.folder / "home"
        runtime = self.folder / "runtime"
        for path in (home, runtime):
            path.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "LANG": "de_DE.UTF-8",
            "LC_ALL": "",
        }
        # A sanitizer run's options hold for the programs started here too (without
        # them ASan checks every strstr of libspeechd's voice list, for minutes),
        # but for strict string checks: libxkbcommon-x11 strndup()s the X server's
        # unterminated keymap names, which that check takes for an overflow.
        if "ASAN_OPTIONS" in os.environ:
            self.env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":strict_string_checks=0"
        if "UBSAN_OPTIONS" in os.environ:
            self.env["UBSAN_OPTIONS"] = os.environ["UBSAN_OPTIONS"]
        self._start_xvfb()
        self._start_session_bus()
        self._start_server()

    def _start_xvfb(self):
        # The project's own starter: it steps over display numbers another
        # container on the machine holds.
        script = Path(self._source_dir) / "scripts/start-xvfb.sh"
        self._xvfb_dir = self.folder / "xvfb"
        exports = subprocess.run([str(script), str(self._xvfb_dir)], check=True, capture_output=True, text=True).stdout
        self.env["DISPLAY"] = exports.strip().split("=", 1)[1].strip("'")

    def _start_session_bus(self):
        read_end, write_end = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=" + str(write_end)],
                    pass_fds=(write_end,), env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as address:
            bus = address.readline().strip()
        if not bus:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus

    def _start_server(self):
        self.port = _free_port()
        data = self.folder / "server-data"
        data.mkdir(exist_ok=True)
        log = open(self.folder / "server.log", "w")
        server = self._spawn([self._server_binary, "--data-dir", str(data), "--listen", f"127.0.0.1:{self.port}",
                              "--auto-confirm"], stdout=log, stderr=subprocess.STDOUT, env=self.env)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if server.poll() is not None:
                raise RuntimeError("orvalo-server ended: " + (self.folder / "server.log").read_text())
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{self.port}/healthz", timeout=1)
                break
            except OSError:
                time.sleep(0.2)
        else:
            raise RuntimeError("orvalo-server did not answer")
        config = json.loads((Path(self._source_dir) / "config/local-server.json").read_text())
        base = f"http://127.0.0.1:{self.port}/"
        config["custom"]["rest_api"]["ov-main-api"]["url"] = base + "ov-main"
        config["custom"]["identity_endpoints"] = {"user_pool": base, "identity_pool": base}
        config["auth"]["oauth"]["domain"] = f"127.0.0.1:{self.port}"
        config_path = self.folder / "orvalo-config.json"
        config_path.write_text(json.dumps(config))
        self.env["ORVALO_CONFIG"] = str(config_path)

    def start_app(self, program, extra_env=None):
        """Starts the window with accessibility on; its output goes to app.log."""
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", QSG_RENDER_LOOP="basic",
                   **(extra_env or {}))
        log = open(self.folder / "app.log", "w")
        return self._spawn([program], env=env, stdout=log, stderr=subprocess.STDOUT)

    def identity_call(self, operation, body):
        """One user-pool call to the server; (status, answer)."""
        request = urllib.request.Request(
            f"http://127.0.0.1:{self.port}/", data=json.dumps(body).encode(), method="POST",
            headers={"Content-Type": "application/x-amz-json-1.1",
                     "X-Amz-Target": "AWSCognitoIdentityProviderService." + operation})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return answer.status, json.loads(answer.read())
        except urllib.error.HTTPError as refusal:
            return refusal.code, json.loads(refusal.read())
