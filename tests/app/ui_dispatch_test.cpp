// Reports from worker threads to the UI thread: order, the epoch rule and
// the stop-aware wait; and the prompter asked from a worker.
#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "gui_prompter.h"
#include "ui_dispatch.h"

#include <QTest>

using namespace corvane;

class UiDispatchTest : public QObject {
    Q_OBJECT

private slots:
    void reportsArriveInPostingOrder() {
        QObject receiver;
        UiChannel channel(&receiver);
        const auto run = channel.begin();
        QStringList seen;
        std::jthread worker([&] {
            for (int i = 0; i < 100; ++i) channel.post(run, [&seen, i] { seen << QString::number(i); });
        });
        worker.join();
        QTRY_COMPARE(seen.size(), 100);
        for (int i = 0; i < 100; ++i) QCOMPARE(seen[i], QString::number(i));
    }

    void nothingOfAStoppedRunIsApplied() {
        QObject receiver;
        UiChannel channel(&receiver);
        const auto old = channel.begin();
        int applied = 0;
        std::jthread worker([&] {
            for (int i = 0; i < 50; ++i) channel.post(old, [&] { ++applied; });
        });
        worker.join();
        // Stop on the UI thread while every report still waits in the queue.
        channel.cancel();
        const auto fresh = channel.begin();
        channel.post(fresh, [&] { applied += 1000; });
        QTRY_COMPARE(applied, 1000);
        QCoreApplication::processEvents();
        QCOMPARE(applied, 1000);
    }

    void workerWaitsForItsReport() {
        QObject receiver;
        UiChannel channel(&receiver);
        const auto run = channel.begin();
        std::atomic<int> results{0};
        QString label;
        std::jthread worker([&](std::stop_token stop) {
            // Each wait returns only after the UI thread has applied the report.
            for (int i = 1; i <= 3; ++i) {
                if (channel.postAndWait(run, [&, i] { label = QString::number(i); }, stop)) ++results;
            }
            auto read = channel.read<QString>(run, [&] { return label; }, stop);
            if (read && *read == QStringLiteral("3")) ++results;
        });
        QTRY_COMPARE(results.load(), 4);
    }

    void stopWakesAWorkerTheUiNeverServes() {
        QObject receiver;
        UiChannel channel(&receiver);
        const auto run = channel.begin();
        std::atomic<bool> waiting{false};
        std::atomic<int> result{-1};
        int applied = 0;
        std::jthread worker([&](std::stop_token stop) {
            waiting = true;
            result = channel.postAndWait(run, [&] { ++applied; }, stop) ? 1 : 0;
        });
        while (!waiting) std::this_thread::yield();
        // The UI thread stops and joins the worker without running its
        // event loop: the worker must not hang on its report.
        channel.cancel();
        worker.request_stop();
        worker.join();
        QCOMPARE(result.load(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(applied, 0);
    }

    void prompterFromAWorker() {
        GuiPrompter prompter;
        // A question from a worker shows on the UI thread; answer it there.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                QCOMPARE(box->text(), QStringLiteral("Clear log file (Yes/No)!"));
                QCOMPARE(box->windowTitle(), QStringLiteral("Clear Log"));
                box->button(QMessageBox::Yes)->click();
            }
        });
        answer.start(10);
        std::atomic<int> said{-1};
        std::jthread asker([&](std::stop_token stop) {
            GuiPrompter::StopScope scope(stop);
            said = prompter.askYesNo("Clear log file (Yes/No)!", "Clear Log") ? 1 : 0;
        });
        QTRY_COMPARE(said.load(), 1);
        answer.stop();

        // A stopped worker gives up on an unanswered box at once.
        std::atomic<bool> asking{false};
        std::jthread stopped([&](std::stop_token stop) {
            GuiPrompter::StopScope scope(stop);
            asking = true;
            said = prompter.askYesNo("Question", "Caption") ? 1 : 0;
        });
        while (!asking) std::this_thread::yield();
        stopped.request_stop();
        stopped.join();
        QCOMPARE(said.load(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(UiDispatchTest)
#include "ui_dispatch_test.moc"
