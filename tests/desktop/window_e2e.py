#!/usr/bin/python3
"""Drives the real orvalo_team window under a private Xvfb against a real
orvalo-server, by the controls' accessible names over AT-SPI (as a screen
reader would): onboarding, create account, mode selection, teacher mode with
the generator's status, student mode, profile, change password, sign out, sign in with the new
password, delete the account. Every screen visited is read against RULES.

    window_e2e.py ORVALO_TEAM ORVALO_SERVER SOURCE_DIR
"""

import contextlib
import os
import sys
import tempfile
import time
from pathlib import Path

from desktop_session import DesktopSession
from gi.repository import GLib

EMAIL = "window.test@example.com"
PASSWORD = "First#Pass1"
NEW_PASSWORD = "Second#Pass2"


# Roles a user acts on: each needs a name a screen reader can say.
INTERACTIVE = {"push button", "toggle button", "check box", "radio button", "combo box", "entry", "text",
               "password text", "slider", "spin button", "list item", "menu item"}
# Roles the screens once had where they do not belong: screens as tabs, dialogs'
# button rows as tab bars, lists as fillers.
WRONG = {"filler", "page tab", "page tab list"}


def readable_text(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


# What no control of any screen may be: (the fault, a test on a node and its states).
RULES = (
    ("without a name", lambda node, states: node.getRoleName() in INTERACTIVE and not node.name),
    ("in a wrong role", lambda node, states: node.getRoleName() in WRONG),
    ("a label said to take the focus", lambda node, states: node.getRoleName() == "label" and "focusable" in states),
    ("read-only yet said to be editable", lambda node, states: {"read only", "editable"} <= states),
    ("a password whose text can be read",
     lambda node, states: node.getRoleName() == "password text" and any(
         secret in readable_text(node) for secret in (PASSWORD, NEW_PASSWORD))),
)


AUDIO_SERVICES = ("PULSE_SERVER", "PULSE_CLIENTCONFIG", "SPEECHD_ADDRESS")


def audio_services(test):
    """The private audio services of scripts/start-audio.sh, for the app to speak and listen on."""
    missing = [key for key in AUDIO_SERVICES if key not in os.environ]
    if missing:
        sys.exit(f"{test}: start the audio services first (scripts/start-audio.sh); missing " + ", ".join(missing))
    return {key: os.environ[key] for key in AUDIO_SERVICES}


class DisplayRefused(Exception):
    """The window could not reach the session's Xvfb."""


def main(run, usage):
    """Runs `run` with the command line's arguments. A display that refused the
    window (another Xvfb on this machine took its number after it was checked)
    starts the whole session again, once, in a fresh process."""
    if len(sys.argv) != run.__code__.co_argcount + 1:
        sys.exit(usage)
    try:
        run(*sys.argv[1:])
    except DisplayRefused as refusal:
        if os.environ.get("ORVALO_E2E_RETRIED"):
            raise AssertionError("the window could not reach its display twice:\n" + str(refusal))
        print("the window could not reach its display; starting the session again", file=sys.stderr)
        os.environ["ORVALO_E2E_RETRIED"] = "1"
        os.execv(sys.executable, [sys.executable] + sys.argv)


@contextlib.contextmanager
def app_window(name, program, server_binary, source_dir, extra_env=None):
    """The app started in a private desktop session of its own: yields its
    Window and the session."""
    with tempfile.TemporaryDirectory(prefix=f"orvalo-{name}-") as folder, \
            DesktopSession(Path(folder), server_binary, source_dir) as session:
        os.environ.update({key: session.env[key] for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        import pyatspi  # after the bus address is known
        app = session.start_app(program, extra_env)
        yield Window(pyatspi, app, Path(folder) / "app.log"), session


class Window:
    """The app's accessible tree, searched by name among the controls that show."""

    def __init__(self, pyatspi, process, log_path):
        self.atspi = pyatspi
        self._process = process
        self._log_path = log_path
        self._app = self._wait(self._find_app, "the application on the accessibility bus", 60)

    def _find_app(self):
        desktop = self.atspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "orvalo_team":
                return app
        return None

    def _wait(self, probe, what, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                if "could not connect to display" in self._log():
                    raise DisplayRefused(self._log())
                raise AssertionError(f"orvalo_team ended while waiting for {what}:\n" + self._log())
            try:
                found = probe()
            except GLib.GError:
                # A screen that changes while it is read drops nodes from under
                # the reader; the next look sees the new screen.
                found = None
            if found:
                return found
            time.sleep(0.2)
        raise AssertionError(f"timed out waiting for {what}\n" + self._log())

    def _log(self):
        logs = [Path(self._log_path), Path(self._log_path).parent / "xvfb" / "xvfb.log"]
        return "\n".join(log.read_text(errors="replace")[-4000:] for log in logs if log.exists())

    def _showing(self, node):
        states = node.getState()
        return states.contains(self.atspi.STATE_SHOWING) and states.contains(self.atspi.STATE_VISIBLE)

    def _nodes(self, node):
        try:
            count = node.childCount
        except Exception:
            return
        for index in range(count):
            child = node.getChildAtIndex(index)
            if child is None:
                continue
            try:
                if not self._showing(child):
                    continue
            except Exception:
                continue
            yield child
            yield from self._nodes(child)

    @staticmethod
    def _named(node, name):
        return node.name == name

    def wait_until(self, probe, what, seconds=30):
        """Waits until `probe` returns something true, and returns it."""
        return self._wait(probe, what, seconds)

    def find(self, name, roles=None):
        def probe():
            for node in self._nodes(self._app):
                if self._named(node, name) and (roles is None or node.getRoleName() in roles):
                    return node
            return None
        return self._wait(probe, f"'{name}'")

    def lacks(self, name):
        """Checks that no control of that name shows (on a screen that has settled)."""
        shown = [node.name for node in self._nodes(self._app)]
        assert name not in shown, f"'{name}' shows among {shown}"

    def press(self, name):
        """Clicks the middle of the button of that name, as a user does. (Qt Quick
        reports the accessible press action as done without clicking.)"""
        button = self.find(name, ("push button", "button"))
        x, y = self._settled_centre(button)
        self.atspi.Registry.generateMouseEvent(x, y, "b1c")

    def _settled_centre(self, node):
        """The node's centre on the screen once it stops moving (a screen slides in)."""
        def centre():
            extents = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
            return extents.x + extents.width // 2, extents.y + extents.height // 2
        last = [None]

        def settled():
            now = centre()
            steady, last[0] = now == last[0], now
            return now if steady else None
        return self._wait(settled, "the control to settle", 10)

    def scroll_down(self, over_name, steps=10):
        """Turns the mouse wheel down over the control of that name, as a user
        brings the end of a long form into view."""
        x, y = self._settled_centre(self.find(over_name))
        for _ in range(steps):
            self.atspi.Registry.generateMouseEvent(x, y, "b5c")

    def focused(self):
        """The control that has the keyboard focus, once one has it: the innermost
        focused node (the focus scopes around it say they have the focus too)."""
        def probe():
            focused = [node for node in self._nodes(self._app) if node.getState().contains(self.atspi.STATE_FOCUSED)]
            return focused[-1] if focused else None
        return self._wait(probe, "a focused control", 10)

    def focus_moves_on(self):
        """Waits a moment for the focus to leave the control that has it (after a key)."""
        before = self.focused()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and self.focused() == before:
            time.sleep(0.05)
        return self

    def wait_for_focus(self, name, roles=None):
        """Waits until the control of that name has the keyboard focus; fails naming the one that has it."""
        def probe():
            node = self.focused()
            return node if self._named(node, name) and (roles is None or node.getRoleName() in roles) else None
        try:
            return self._wait(probe, f"the focus on '{name}'", 10)
        except AssertionError:
            node = self.focused()
            raise AssertionError(f"the focus is on {node.getRoleName()} '{node.name}', not on '{name}'") from None

    def controls(self):
        """Every control that shows."""
        return list(self._nodes(self._app))

    def faults(self, screen):
        """The accessibility tree of the screen that shows, read against RULES: its faults, one line each."""
        faults = []
        for node in self.controls():
            states = {self.atspi.stateToString(state) for state in node.getState().getStates()}
            for fault, found in RULES:
                if found(node, states):
                    faults.append(f"{screen}: a {node.getRoleName()} named '{node.name}' "
                                  f"(description '{node.description}'), {fault}")
        return faults

    def type_into(self, name, text):
        field = self.find(name, ("text", "password text", "entry"))
        field.queryComponent().grabFocus()
        self._wait(lambda: field.getState().contains(self.atspi.STATE_FOCUSED), f"focus on '{name}'", 10)
        self.atspi.Registry.generateKeyboardEvent(0, text, self.atspi.KEY_STRING)
        self._wait(lambda: field.queryText().characterCount == len(text), f"the text in '{name}'", 10)

    def text_in(self, name):
        field = self.find(name, ("text", "entry"))
        return field.queryText().getText(0, -1)

    def wait_for_text(self, name, text, seconds=30):
        field = self.find(name, ("text", "entry"))
        self._wait(lambda: field.queryText().getText(0, -1) == text, f"'{text}' in '{name}'", seconds)


def create_account(window):
    """From the onboarding page to the mode selection of a new account."""
    window.press("Sign in")
    window.press("Create account")
    window.type_into("E-mail", f"  {EMAIL} ")
    window.type_into("Password", PASSWORD)
    window.press("Create account")
    window.find("Version 0.5.14")


def run(program, server_binary, source_dir):
    with app_window("window-e2e", program, server_binary, source_dir) as (window, session):
        create_account(window)
        # Each screen visited is read as a screen reader reads it; the faults are told at the end.
        faults = window.faults("mode selection")
        known = window.find("Known lang", ("combo box",))
        learning = window.find("Learning lang", ("combo box",))
        assert known.description == "German", known.description  # LANG=de_DE
        assert learning.description == "English", learning.description

        # Teacher mode lists the pair's lessons, the shipped ones among them.
        window.press("Teacher mode")
        window.find("Edit At the café")
        faults += window.faults("teacher mode")
        # Generating a lesson: this session's server has no language model, so the
        # status screen says so at once and offers no generation.
        window.press("Generate with AI")
        window.find("Generating lesson status: None")
        window.find("Lesson generation is not configured on this server.")
        window.find("Remaining lesson generate actions quota: 10")
        faults += window.faults("lesson generation status")
        window.lacks("Generate new lesson")
        window.lacks("Upgrade account")
        window.press("Back")
        window.find("Edit At the café")
        window.press("Back")
        # Student mode: this session has no speech-dispatcher, so the screen says
        # why it cannot talk and goes back once that is read.
        window.press("Student mode")
        window.find("Initialization problem")
        faults += window.faults("error dialog")
        window.press("Close")
        window.find("Version 0.5.14")

        window.press("Profile")
        window.find("email: " + EMAIL)
        faults += window.faults("profile")
        window.press("Change password")
        window.type_into("Current password", PASSWORD)
        window.type_into("New password", NEW_PASSWORD)
        faults += window.faults("change password")
        window.press("Change password")
        window.find("Your password is changed.")
        window.press("Back")
        window.press("Sign out")

        window.press("Sign in")  # the onboarding page again
        assert window.text_in("E-mail") == EMAIL, "the form keeps the address after signing out"
        window.type_into("Password", NEW_PASSWORD)
        faults += window.faults("sign in")
        window.press("Sign in")
        window.press("Profile")
        window.find("email: " + EMAIL)
        window.press("Delete account")
        window.find("Yes")
        faults += window.faults("confirmation dialog")
        window.press("Yes")
        window.find("Learn foreign languages by listening and speaking.\n"
                    "This App speaks and listens to your answers.\n"
                    "You can learn phrases provided in the lessons.\n"
                    "You must have an account to use this app, because most of the features require to be "
                    "attributed only to you.\n")

        status, answer = session.identity_call("InitiateAuth", {
            "ClientId": "orvalodesktop", "AuthFlow": "USER_PASSWORD_AUTH",
            "AuthParameters": {"USERNAME": EMAIL, "PASSWORD": NEW_PASSWORD}})
        assert status == 400 and answer.get("__type") == "NotAuthorizedException", (status, answer)
        assert not faults, "\n".join(faults)
        print("window_e2e: passed")


if __name__ == "__main__":
    main(run, __doc__)
