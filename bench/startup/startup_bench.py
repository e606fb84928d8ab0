"""Times two programs from process start to their "First frame drawn" line,
in turns, on the display DISPLAY names; prints the medians and their ratio."""

import os
import statistics
import subprocess
import sys
import tempfile
import time


def first_frame_seconds(program, env):
    started = time.monotonic()
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        for line in process.stdout:
            if line.strip().endswith("First frame drawn"):
                return time.monotonic() - started
        raise RuntimeError(f"{program} ended without drawing a frame")
    finally:
        process.terminate()
        process.wait()


def main(app, bare, config, runs):
    with tempfile.TemporaryDirectory(prefix="orvalo-startup-bench-") as folder:
        env = {"PATH": os.environ["PATH"], "HOME": folder, "XDG_RUNTIME_DIR": folder, "DISPLAY": os.environ["DISPLAY"],
               "QT_QPA_PLATFORM": "xcb", "QSG_RENDER_LOOP": "basic", "ORVALO_CONFIG": config}
        times = {app: [], bare: []}
        for program in (app, bare):  # a first start of each warms the file cache
            first_frame_seconds(program, env)
        for _ in range(runs):
            for program in (app, bare):
                times[program].append(first_frame_seconds(program, env))
    app_ms = statistics.median(times[app]) * 1000
    bare_ms = statistics.median(times[bare]) * 1000
    print(f"start-up to first frame, median of {runs}: orvalo_team {app_ms:.0f} ms, bare Qt Quick window "
          f"{bare_ms:.0f} ms, ratio {app_ms / bare_ms:.2f} (target <= 1.5)")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]))
