#!/usr/bin/python3
"""Student mode of the real orvalo_team window used with the keyboard only, on
the private audio services of scripts/start-audio.sh with the scripted model,
read over AT-SPI as a screen reader does: the speech status is announced, and
questions are answered by hand with keys on the focused answer card. The keys
one answer takes are counted from the moment the app listens to the moment the
next question is asked.

    keyboard_student_e2e.py ORVALO_TEAM ORVALO_SERVER SOURCE_DIR MODEL_DIR
"""

from keyboard_e2e import Keyboard, sign_up
from window_e2e import app_window, audio_services, main

# A handful: the keys of one answer by hand, whichever card holds it.
MOST_KEYS_PER_ANSWER = 5


def first_card(window):
    return window.find("Answers", ("list",)).getChildAtIndex(0)


def answer_by_hand(window, keys):
    """Answers the question asked with keys on the focused card, as a learner who
    hears the cards: shows the first card's answer when it is hidden, then selects
    it. Returns the keys it took and whether the answer was hidden."""
    window.find("Listening", ("alert",))
    before = keys.pressed
    card = window.wait_for_focus(first_card(window).name, ("list item",))
    hidden = "A: show answer" in card.description
    if hidden:
        keys.type("a")
        window.wait_until(lambda: "Enter: select" in window.focused().description,
                          "the answer shown on the focused card")
    keys.press("Enter")
    return keys.pressed - before, hidden


def run(program, server_binary, source_dir, model_dir):
    audio = audio_services("keyboard_student_e2e")
    with app_window("keyboard-student-e2e", program, server_binary, source_dir,
                    dict(audio, ORVALO_MODEL_DIR=model_dir)) as (window, _):
        keys = Keyboard(window)
        faults = sign_up(window, keys)
        keys.tab_to("Student mode")
        keys.press("Enter")

        # The screen starts on its answer cards; the status announces when it listens. The
        # greeting, the reply to "How are you?", the lesson chosen and its first question,
        # whose answers are hidden.
        counts, hidden = [], []
        for _ in range(4):
            asked = first_card(window).name
            count, was_hidden = answer_by_hand(window, keys)
            counts.append(count)
            hidden.append(was_hidden)
            faults += window.faults("student mode")
            window.wait_until(lambda: first_card(window).name != asked, "the next question's cards")
        assert any(hidden), "no question with hidden answers was reached"
        assert not faults, "\n".join(faults)
        assert max(counts) <= MOST_KEYS_PER_ANSWER, f"keys per answer: {counts}"
        print(f"keyboard_student_e2e: passed; keys per answer by hand: {counts}")


if __name__ == "__main__":
    main(run, __doc__)
