#!/usr/bin/python3
"""Drives the lesson editor of the real orvalo_team window on the private audio
services of scripts/start-audio.sh (speech-dispatcher into a virtual
microphone) with the scripted model, by accessible names over AT-SPI: the
question said and the learner's answer heard, an answer validated, the editor
closed.

    editor_speech_e2e.py ORVALO_TEAM ORVALO_SERVER SOURCE_DIR MODEL_DIR
"""

import subprocess
import time

from window_e2e import app_window, audio_services, create_account, main


def learner_says(text):
    subprocess.run(["spd-say", "--wait", "--language", "en", text], check=True, timeout=30)


def run(program, server_binary, source_dir, model_dir):
    audio = audio_services("editor_speech_e2e")
    with app_window("editor-e2e", program, server_binary, source_dir,
                    dict(audio, ORVALO_MODEL_DIR=model_dir)) as (window, _):
        create_account(window)

        window.press("Teacher mode")
        window.press("Edit Greetings")
        # The first question, "Good morning!", is said; the scripted model hears
        # "good morning" in whatever the learner says.
        window.press("Say question and listen to answer")
        time.sleep(4)
        assert window.text_in("recognized speech:") == "", "the editor takes its own question for the answer"
        learner_says("Good morning")
        window.wait_for_text("recognized speech:", "good morning")

        # espeak-ng says the first answer to the recogniser.
        window.press("Validate answer")
        window.find("Validation successful")
        window.find("Sentence was recognized.")
        window.press("Close")

        window.press("Back")  # nothing was changed: the editor closes without asking
        window.find("Edit Greetings")
        window.lacks("Save")
        print("editor_speech_e2e: passed")


if __name__ == "__main__":
    main(run, __doc__)
