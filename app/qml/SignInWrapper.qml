import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The sign-in flow in front of the screens: one form per step of the
// controller. Fields keep what was typed when a request fails.
Item {
    id: wrapper

    property SignInController controller
    property url onboardingImage

    readonly property int step: controller ? controller.step : SignInController.Checking

    LoadingView {
        anchors.fill: parent
        visible: wrapper.step === SignInController.Checking
    }

    OnboardingSlider {
        id: onboarding
        anchors.fill: parent
        visible: wrapper.step === SignInController.Onboarding
        image: wrapper.onboardingImage
        onFinished: wrapper.controller.showSignIn()
    }

    Pane {
        anchors.fill: parent
        visible: wrapper.step > SignInController.Onboarding && wrapper.step < SignInController.SignedIn

        ColumnLayout {
            id: form
            objectName: "signInForm"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 32)
            spacing: 12
            enabled: !wrapper.controller.busy

            Label {
                objectName: "formTitle"
                Layout.alignment: Qt.AlignHCenter
                font.pixelSize: 24
                text: wrapper.controller.formTitle
            }
            Label {
                objectName: "infoText"
                Layout.fillWidth: true
                visible: text.length > 0
                text: wrapper.controller.infoText
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            TextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                visible: wrapper.step === SignInController.SignIn || wrapper.step === SignInController.SignUp
                         || wrapper.step === SignInController.ForgotPassword
                placeholderText: "E-mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                Accessible.name: "E-mail"
                onAccepted: submit.clicked()
            }
            TextField {
                id: codeField
                objectName: "codeField"
                Layout.fillWidth: true
                visible: wrapper.step === SignInController.ConfirmSignUp
                         || wrapper.step === SignInController.ConfirmResetPassword
                placeholderText: "Code"
                inputMethodHints: Qt.ImhDigitsOnly
                Accessible.name: "Code"
                onAccepted: submit.clicked()
            }
            TextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                visible: wrapper.step === SignInController.SignIn || wrapper.step === SignInController.SignUp
                         || wrapper.step === SignInController.ConfirmResetPassword
                placeholderText: wrapper.controller.passwordName
                echoMode: TextInput.Password
                Accessible.name: wrapper.controller.passwordName
                onAccepted: submit.clicked()
            }
            Label {
                objectName: "passwordRules"
                Layout.fillWidth: true
                visible: wrapper.step === SignInController.SignUp || wrapper.step === SignInController.ConfirmResetPassword
                text: wrapper.controller.passwordRules
                wrapMode: Text.Wrap
                opacity: 0.7
                Accessible.name: text
            }
            AlertLabel {
                objectName: "errorText"
                Layout.fillWidth: true
                visible: text.length > 0
                text: wrapper.controller.errorText
                color: "#B00020"
                wrapMode: Text.Wrap
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: wrapper.controller.busy
                running: visible
                Accessible.name: "Working"
            }
            Button {
                id: submit
                objectName: "submitButton"
                Layout.fillWidth: true
                highlighted: true
                text: wrapper.controller.submitText
                onClicked: wrapper.controller.submit(emailField.text, codeField.text, passwordField.text)
            }
            Button {
                objectName: "resendCodeButton"
                Layout.fillWidth: true
                flat: true
                visible: wrapper.step === SignInController.ConfirmSignUp
                text: "Resend code"
                onClicked: wrapper.controller.resendCode()
            }
            Button {
                objectName: "createAccountButton"
                Layout.fillWidth: true
                flat: true
                visible: wrapper.step === SignInController.SignIn
                text: "Create account"
                onClicked: wrapper.controller.showSignUp()
            }
            Button {
                objectName: "forgotPasswordButton"
                Layout.fillWidth: true
                flat: true
                visible: wrapper.step === SignInController.SignIn
                text: "Forgot password?"
                onClicked: wrapper.controller.showForgotPassword()
            }
            Button {
                objectName: "backToSignInButton"
                Layout.fillWidth: true
                flat: true
                visible: wrapper.step !== SignInController.SignIn
                text: "Back to sign in"
                onClicked: wrapper.controller.showSignIn()
            }
        }
    }

    // Each step starts at its first field still to fill, or at its button.
    function focusStep() {
        if (!wrapper.visible)
            return;
        if (onboarding.visible) {
            onboarding.focusStart();
            return;
        }
        const fields = [emailField, codeField, passwordField];
        const next = fields.find(field => field.visible && field.text.length === 0);
        (next || submit).forceActiveFocus(Qt.TabFocusReason);
    }

    // A new step starts with empty secrets; the address stays.
    onStepChanged: {
        passwordField.text = "";
        codeField.text = "";
        if (wrapper.controller && wrapper.controller.email.length > 0)
            emailField.text = wrapper.controller.email;
        Qt.callLater(focusStep);
    }
    onVisibleChanged: Qt.callLater(focusStep)
    Component.onCompleted: Qt.callLater(focusStep)
}
