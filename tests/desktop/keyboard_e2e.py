#!/usr/bin/python3
"""The real orvalo_team window used with the keyboard only, as a person who
cannot use a mouse would, and read over AT-SPI as a screen reader does: every
step is a key, and after each one the focus must be where the next step starts.
On each screen reached, the accessibility tree is read against the window
test's table of faults (a control without a name, a wrong role, a readable
password...).

    keyboard_e2e.py ORVALO_TEAM ORVALO_SERVER SOURCE_DIR
"""

from window_e2e import EMAIL, PASSWORD, app_window, main

# X keysyms of the keys a keyboard user has.
KEYS = {"Tab": 0xff09, "Shift+Tab": 0xfe20, "Enter": 0xff0d, "keypad Enter": 0xff8d, "Escape": 0xff1b,
        "Down": 0xff54, "Up": 0xff52}


class Keyboard:
    def __init__(self, window):
        self._atspi = window.atspi
        self._window = window
        self.pressed = 0

    def press(self, key, times=1):
        for _ in range(times):
            self._atspi.Registry.generateKeyboardEvent(KEYS[key], None, self._atspi.KEY_SYM)
            self.pressed += 1

    def type(self, text):
        self._atspi.Registry.generateKeyboardEvent(0, text, self._atspi.KEY_STRING)
        self.pressed += len(text)

    def tab_to(self, name, most=20):
        """Tabs forward until the control of that name has the focus; how many Tabs it took."""
        for count in range(1, most + 1):
            self.press("Tab")
            if self._window.focus_moves_on()._named(self._window.focused(), name):
                return count
        raise AssertionError(f"'{name}' not reached in {most} Tabs")


def sign_up(window, keys):
    """From the onboarding page to the mode selection of a new account, by keys;
    the faults of the screens on the way."""
    # Onboarding: its one button has the focus; Enter presses it.
    window.wait_for_focus("Sign in", ("push button",))
    faults = window.faults("onboarding")
    keys.press("Enter")
    window.wait_for_focus("E-mail")
    keys.tab_to("Create account")
    keys.press("keypad Enter")
    # The sign-up step starts at its empty e-mail field, not at its last button.
    window.wait_for_focus("E-mail")
    keys.type(EMAIL)
    keys.press("Tab")
    window.wait_for_focus("Password", ("password text",))
    keys.type(PASSWORD)
    faults += window.faults("sign up")
    keys.press("Enter")  # the field's own Enter sends the form

    # Mode selection starts at its first control.
    window.find("Version 0.5.14")
    window.wait_for_focus("Known lang", ("combo box",))
    return faults + window.faults("mode selection")


def run(program, server_binary, source_dir):
    with app_window("keyboard-e2e", program, server_binary, source_dir) as (window, _):
        keys = Keyboard(window)
        problems = sign_up(window, keys)

        # Teacher mode: the lesson list is one Tab stop; its rows take Up and Down.
        keys.tab_to("Teacher mode")
        keys.press("Enter")
        first_row = window.wait_for_focus(window.find("Lessons", ("list",)).getChildAtIndex(0).name)
        assert first_row.getRoleName() == "list item", first_row.getRoleName()
        keys.press("Down")
        second_row = window.focused()
        assert second_row.getRoleName() == "list item" and second_row.name != first_row.name, second_row.name
        problems += window.faults("teacher mode")
        keys.tab_to("Back")
        keys.press("Enter")
        # Back on mode selection the focus is where it was left.
        window.wait_for_focus("Teacher mode")

        # A dialog: it opens on its safe button, Escape leaves it and the focus
        # goes back to the button that opened it.
        keys.tab_to("Profile")
        keys.press("Enter")
        window.find("email: " + EMAIL)
        problems += window.faults("profile")
        keys.tab_to("Delete account")
        keys.press("Enter")
        window.wait_for_focus("Cancel", ("push button",))
        problems += window.faults("confirmation dialog")
        keys.press("Escape")
        window.wait_for_focus("Delete account")
        window.lacks("Yes")

        assert not problems, "\n".join(problems)
        print(f"keyboard_e2e: passed with {keys.pressed} keys")


if __name__ == "__main__":
    main(run, __doc__)
