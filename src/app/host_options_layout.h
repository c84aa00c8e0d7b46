#pragma once
// The host options dialog's widgets and where they sit: the skinned frame,
// the mode column, the two alert groups, the host's own alert choices and
// the OK and Exit row. Only building and placing; what the widgets mean
// is the settings form's (host_options_form.h) and the dialog's.
#include <array>

#include <QCoreApplication>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QObject;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace corvane {

class ImageButton;
class ImageButtonRow;
class SkinPicture;

struct HostOptionsLayout {
    Q_DECLARE_TR_FUNCTIONS(HostOptionsLayout)
public:
    static constexpr int kClientWidth = 652;
    static constexpr int kClientHeight = 246;

    SkinPicture* titleStrip = nullptr;
    SkinPicture* bottomStrip = nullptr;
    SkinPicture* leftSide = nullptr;
    SkinPicture* rightSide = nullptr;
    QLabel* Label1 = nullptr;

    QRadioButton* RdoPing = nullptr;
    QRadioButton* RdoScanPort = nullptr;
    QRadioButton* RdoPingScanPort = nullptr;
    QSpinBox* EdtPort = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr; // the ports of ListBox1's services, hidden

    // One alert group; index 0 is configuration 1.
    struct Group {
        QWidget* box = nullptr;
        QCheckBox* ChkEmail = nullptr;
        ImageButton* ImgTestemail = nullptr;
        ImageButtonRow* testRow = nullptr;
        QLabel* LblSending = nullptr;
        QLineEdit* EdtFailure = nullptr;
        QLineEdit* EdtSmtpHost = nullptr;
        QLineEdit* EdtSmtpPort = nullptr;
        QLineEdit* EdtUserID = nullptr;
        QLineEdit* EdtPassword = nullptr;
        QLineEdit* EdtSendTo = nullptr;
        QLineEdit* EdtSubject = nullptr;
        QLineEdit* EdtMessage = nullptr;
        QComboBox* CboSecurity = nullptr; // none, STARTTLS, TLS (item data: the stored name)
    };
    std::array<Group, 2> groups;

    // The host's own alert choices, stored with its alert configurations.
    QCheckBox* ChkRecovery = nullptr;    // a mail when the host answers again after an alert
    QLineEdit* EdtMinInterval = nullptr; // minutes between two alert mails; blank: no minimum
    std::array<QLabel*, 2> hostChoiceLabels{}; // "Alert at most every", "min"

    ImageButton* ImgOK = nullptr;
    ImageButton* ImgExit = nullptr;
    ImageButtonRow* okRow = nullptr;

    // Builds every widget on `dialog` (named "VFrm"), at its fixed size.
    // `inputFilter` watches the title (dragging) and the Failure boxes
    // (digits only); it is installed ahead of the button rows' hover
    // filters, so it sees their events after them.
    void buildLayout(QDialog* dialog, QObject* inputFilter);
    // Centres `dialog` like the main window and cuts its outline.
    static void placeOnScreen(QDialog* dialog);

private:
    void buildFrame(QDialog* dialog, QObject* inputFilter);
    void buildModeColumn(QDialog* dialog);
    void buildGroup(QDialog* dialog, QObject* inputFilter, int index, int x);
    void buildButtons(QDialog* dialog);
    void buildHostChoices(QDialog* dialog, int y);
};

} // namespace corvane
