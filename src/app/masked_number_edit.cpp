#include "masked_number_edit.h"

#include <algorithm>

#include <QValidator>

namespace corvane {

namespace {
// Digits and the filling spaces, up to `length` characters. (A regular
// expression did the same, but compiling one per box was a visible part
// of the window's start.)
class DigitsAndSpaces : public QValidator {
public:
    DigitsAndSpaces(int length, QObject* parent) : QValidator(parent), length_(length) {}

    State validate(QString& text, int&) const override {
        if (text.size() > length_) return Invalid;
        const bool allowed = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        });
        return allowed ? Acceptable : Invalid;
    }

private:
    int length_;
};
} // namespace

MaskedNumberEdit::MaskedNumberEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for one extra character while typing into a full box; normalise()
    // takes the filler away again.
    setValidator(new DigitsAndSpaces(kDigits * 2, this));
    connect(this, &QLineEdit::textEdited, this, &MaskedNumberEdit::normalise);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.size() <= kDigits) lastGood_ = t;
    });
}

QString MaskedNumberEdit::format(int value) {
    return QStringLiteral("%1").arg(value, kDigits, 10, QLatin1Char(' '));
}

std::optional<int> MaskedNumberEdit::number() const {
    bool ok = false;
    const int value = text().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

void MaskedNumberEdit::setNumber(int value) {
    setText(format(value));
}

void MaskedNumberEdit::normalise() {
    QString t = text();
    int lead = 0;
    while (lead < t.size() && t[lead] == QLatin1Char(' ')) ++lead;
    t = t.mid(lead);
    if (t.size() > kDigits) {
        // A sixth digit: the box is full.
        setText(lastGood_);
        return;
    }
    const int fromEnd = text().size() - cursorPosition();
    setText(t.rightJustified(kDigits, QLatin1Char(' ')));
    setCursorPosition(std::max(0, static_cast<int>(text().size()) - fromEnd));
}

} // namespace corvane
