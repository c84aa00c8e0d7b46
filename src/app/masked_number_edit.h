#pragma once
// A number box of up to five digits with blanks as filler, the text kept
// right-aligned in five characters ("    1", " 2000"). Typing may enter any
// five digits; the arrows beside it (UpDown) keep to their range.
#include <optional>

#include <QLineEdit>

namespace corvane {

class MaskedNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedNumberEdit(QWidget* parent = nullptr);

    // The number the box holds, or nothing when it holds no number.
    std::optional<int> number() const;
    void setNumber(int value);

    static constexpr int kDigits = 5;
    static QString format(int value);

private:
    void normalise();
    QString lastGood_;
};

} // namespace corvane
