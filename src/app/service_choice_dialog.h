#pragma once
// The service options dialog: which well-known services the service scan
// checks. Created once at start and kept hidden between showings, so its
// check boxes keep the operator's choice for the run; OK writes the chosen
// services into the Service page's lists, Exit leaves the lists alone.
#include <QDialog>

#include "scan/service_table.h"

class QCheckBox;
class QLabel;

namespace corvane {

class ImageButton;
class ImageButtonRow;
class SkinPicture;

class ServiceChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // `lists` (ServiceNames and ServicePorts) belongs to the caller and
    // outlives the dialog.
    explicit ServiceChoiceDialog(ServiceLists& lists, QWidget* parent = nullptr);

    // A check box by its component name ("ChkA", "ChkA15", "ChkC1", ...).
    QCheckBox* box(const QString& name) const;
    const ServiceSelection& selection() const { return selection_; }

    static constexpr int kClientWidth = 451;
    static constexpr int kClientHeight = 318;

    SkinPicture* titleStrip;
    QLabel* Label1;
    QCheckBox* ChkA;
    QCheckBox* ChkB;
    QCheckBox* ChkC;
    ImageButton* ImgOK;
    ImageButton* ImgExit;
    ImageButtonRow* buttonRow;

public slots:
    void onGroupABoxClicked();
    void onGroupBBoxClicked();
    void onGroupCBoxClicked();
    void onOkPressed();
    void onExitPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void buildFrame();
    void buildColumns();
    ImageButton* makeButton(const char* name, const char* caption, int x);
    void selectAll(QCheckBox* selectAllBox);
    void showSelection();

    ServiceLists& lists_;
    ServiceSelection selection_;
    std::vector<QCheckBox*> boxes_; // creation order, the select-all boxes first
};

} // namespace corvane
