import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: window
    width: 1280
    height: 720

    Component {
        id: wrapperComponent
        SignInWrapper {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "SignInWrapper"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function visibleTexts(item, found) {
            if (!item.visible)
                return found;
            if (item instanceof Label || item instanceof Button)
                found.push(item.text);
            for (let i = 0; i < item.children.length; ++i)
                visibleTexts(item.children[i], found);
            return found;
        }

        function makeWrapper() {
            const controller = shellProbe.makeSignIn();
            const wrapper = createTemporaryObject(wrapperComponent, window, {controller: controller});
            verify(wrapper);
            tryCompare(controller, "step", SignInController.Onboarding);
            return wrapper;
        }

        function test_theOnboardingLeadsToTheSignInForm() {
            const wrapper = makeWrapper();
            const texts = visibleTexts(wrapper, []);
            verify(texts.indexOf("Orvalo") >= 0);
            verify(texts.some(text => text.startsWith("Learn foreign languages by listening and speaking.\n")));
            const signIn = findNamed(wrapper, "onboardingSignInButton");
            compare(signIn.text, "Sign in");
            compare(signIn.Accessible.name, "Sign in");
            mouseClick(signIn);
            compare(wrapper.controller.step, SignInController.SignIn);
            verify(findNamed(wrapper, "emailField").visible);
            verify(findNamed(wrapper, "passwordField").visible);
            verify(!findNamed(wrapper, "codeField").visible);
            compare(findNamed(wrapper, "submitButton").text, "Sign in");
        }

        function test_aRefusedSignInKeepsWhatWasTyped() {
            const wrapper = makeWrapper();
            wrapper.controller.showSignIn();
            const email = findNamed(wrapper, "emailField");
            const password = findNamed(wrapper, "passwordField");
            email.text = "ada@example.com";
            password.text = "Wrong#123";
            mouseClick(findNamed(wrapper, "submitButton"));
            const error = findNamed(wrapper, "errorText");
            tryCompare(error, "visible", true);
            compare(error.text, "Incorrect username or password.");
            compare(email.text, "ada@example.com");
            compare(password.text, "Wrong#123");
            compare(wrapper.controller.step, SignInController.SignIn);
        }

        function test_eachStepShowsItsForm_data() {
            return [
                {tag: "create account", show: "showSignUp", title: "Create account", submit: "Create account",
                 fields: ["emailField", "passwordField"], rules: true},
                {tag: "forgot password", show: "showForgotPassword", title: "Reset your password", submit: "Send code",
                 fields: ["emailField"], rules: false},
            ];
        }

        function test_eachStepShowsItsForm(data) {
            const wrapper = makeWrapper();
            wrapper.controller[data.show]();
            compare(findNamed(wrapper, "formTitle").text, data.title);
            compare(findNamed(wrapper, "submitButton").text, data.submit);
            for (const name of ["emailField", "passwordField", "codeField"])
                compare(findNamed(wrapper, name).visible, data.fields.indexOf(name) >= 0, name);
            compare(findNamed(wrapper, "passwordRules").visible, data.rules);
            for (const name of ["emailField", "passwordField", "codeField"])
                verify(findNamed(wrapper, name).Accessible.name.length > 0, name + " has an accessible name");
        }
    }
}
