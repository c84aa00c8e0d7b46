#pragma once
// The small "finding a computer" animation that runs while a job is busy:
// a magnifying glass circling a computer. Stopped, it shows the first frame.
#include <QTimer>
#include <QWidget>

namespace corvane {

class FindComputerAnimation : public QWidget {
    Q_OBJECT
public:
    explicit FindComputerAnimation(QWidget* parent = nullptr);

    void start();
    void stop();
    // What runs while it turns ("All Port Scan running"): its tooltip then.
    void setRunningTip(const QString& tip);
    bool isActive() const { return timer_.isActive(); }
    int frame() const { return frame_; }

    static constexpr int kFrames = 12;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer_;
    QString runningTip_;
    int frame_ = 0;
};

} // namespace corvane
