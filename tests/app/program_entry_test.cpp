// The program itself: the options that answer without a window, and a
// second start while an instance runs.
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/single_instance.h"

class ProgramEntryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    QProcessEnvironment environment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("CORVANE_HOME"), dir.path());
        return env;
    }

    // Runs the program to its end; well within the limit on a slow machine.
    void run(QProcess& program, const QStringList& args) {
        program.setProcessEnvironment(environment());
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(CORVANE_EXE), args);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void helpAndVersionPrintAndEnd() {
        QProcess version;
        run(version, {QStringLiteral("--version")});
        QCOMPARE(version.exitCode(), 0);
        QCOMPARE(version.readAllStandardOutput(), QByteArray("Corvane 2.6\n"));
        QProcess help;
        run(help, {QStringLiteral("--help")});
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(help.readAllStandardOutput().startsWith("Usage: corvane"));
        QProcess wrong;
        run(wrong, {QStringLiteral("--bogus")});
        QCOMPARE(wrong.exitCode(), 2);
    }

    void secondInstanceEndsSilently() {
        // This process holds the instance lock, as a running window would.
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        const auto running = corvane::SingleInstanceLock::acquire("corvane2002");
        QVERIFY(running);
        QProcess second;
        run(second, {});
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(second.readAllStandardError().isEmpty());
        // No settings file: it ended before opening anything.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("settings.db"))));
    }

    void unsafeLockFolderIsRefusedAloud() {
        // Without a runtime folder the lock goes in corvane-<uid> in the temp
        // directory; here another user made it first (root hands it to "nobody").
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) QSKIP("needs root to play the other user");
        QTemporaryDir temp;
        const QString folder = temp.filePath(QStringLiteral("corvane-%1").arg(::geteuid()));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chown(folder.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) == 0);

        QProcess program;
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(CORVANE_EXE), {});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QByteArray said = program.readAllStandardError();
        QVERIFY2(said.contains("belongs to another user") && said.contains(folder.toLocal8Bit()), said.constData());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("settings.db"))));
    }
};

QTEST_MAIN(ProgramEntryTest)
#include "program_entry_test.moc"
