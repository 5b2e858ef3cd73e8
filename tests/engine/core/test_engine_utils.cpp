// The engine's small shared services.

#include "engine/core/engine_utils.h"
#include "platform/pause_gate.h"
#include "platform/url_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Restores an environment variable when it goes out of scope.
class EnvGuard {
public:
    // Records at construction whether the variable was set and its old value, so the destructor
    // can tell an unset variable from an empty one.
    explicit EnvGuard(const char* name_) : name(name_), had(qEnvironmentVariableIsSet(name_)), old(qgetenv(name_)) {}
    ~EnvGuard()
    {
        // A variable that was unset is removed again rather than left set to an empty value.
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool had;
    QByteArray old;
};

// Reads a byte from a page that may not be read: a real fault.
int touch_forbidden_page()
{
    // An anonymous page mapped with PROT_NONE, so any read of it raises a real memory fault
    // (SIGSEGV) rather than a signal sent by a call.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // volatile forces the read to happen.
    volatile const char* p = static_cast<const char*>(page);
    const int value = *p;
    // Reached only when the read returned normally.
    munmap(page, 4096);
    return value;
}

// Runs fragile code under the guard; true when it faulted.
bool faulted_under_guard(int (*code)())
{
    // volatile keeps the value reliable after siglongjmp returns to sigsetjmp. It starts true and
    // is cleared only when code returns normally.
    volatile bool faulted = true;
    // start_safe_execution supplies the jump buffer. sigsetjmp returns 0 at first and nonzero when
    // the guard jumps back after a fault; passing 1 saves the signal mask so the jump restores it.
    if (sigsetjmp(*start_safe_execution(), 1) == 0) {
        code();
        faulted = false;
    }
    // Runs on both paths, so every start is matched by a stop.
    stop_safe_execution();
    return faulted;
}

} // namespace

class EngineUtilsTest : public QObject {
    Q_OBJECT

private slots:
    void short_size_data();
    void short_size();
    void short_size_in_a_small_buffer();
    void print64_data();
    void print64();
    void bytes_and_case();
    void disk_space();
    void log_folder_follows_xdg_state_home();
    void temporary_names_are_private_and_fresh();
    void temporary_names_refuse_a_planted_link();
    void last_error_is_per_thread();
    void error_descriptions_data();
    void error_descriptions();
    void critical_sections_mark_the_thread();
    void crash_guard_returns_to_the_failure_path();
    void crash_guard_nests_and_restores_handlers();
    void fault_outside_a_guard_still_kills();
    void languages_from_the_environment_data();
    void languages_from_the_environment();
    void open_url_data();
    void open_url();
};

void EngineUtilsTest::short_size_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    // Sizes up to 1000 stay in bytes, and above that each unit is divided by 1000: 1001 gives "1
    // KB", and 1,000,999 gives "1000 KB". Zero prints "0 " with no unit word.
    QTest::newRow("zero") << qint64(0) << "0 ";
    QTest::newRow("one") << qint64(1) << "1 bytes";
    QTest::newRow("1000") << qint64(1000) << "1000 bytes";
    QTest::newRow("1001") << qint64(1001) << "1 KB";
    QTest::newRow("1,000,999") << qint64(1000999) << "1000 KB";
    QTest::newRow("1,001,000") << qint64(1001000) << "1 MB";
    // 1,024,000,000 becomes 1,024,000 KB, then 1024 MB, which is above 1000 and so becomes 1 GB.
    QTest::newRow("card unit 1,024,000,000") << qint64(1024000000) << "1 GB";
    // GB is the largest unit, so 5e12 stays at 5000 GB.
    QTest::newRow("5 TB stays in GB") << qint64(5000000000000) << "5000 GB";
    QTest::newRow("64 GB card") << qint64(64) * 1000 * 1000 * 1000 << "64 GB";
    // Negative sizes stay in bytes.
    QTest::newRow("negative") << qint64(-5) << "-5 bytes";
}

void EngineUtilsTest::short_size()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    char buffer[64];
    QCOMPARE(QString::fromLatin1(::short_size(size, buffer, sizeof buffer)), text);
}

void EngineUtilsTest::short_size_in_a_small_buffer()
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    ::short_size(1000, buffer, 4);
    QCOMPARE(QByteArray(buffer), QByteArray("100"));
    QCOMPARE(buffer[4], 'x');
}

void EngineUtilsTest::print64_data()
{
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << quint64(0) << "0";
    QTest::newRow("999") << quint64(999) << "999";
    QTest::newRow("1000") << quint64(1000) << "1,000";
    QTest::newRow("1234567") << quint64(1234567) << "1,234,567";
    QTest::newRow("max") << quint64(UINT64_MAX) << "18,446,744,073,709,551,615";
}

void EngineUtilsTest::print64()
{
    QFETCH(quint64, value);
    QFETCH(QString, text);
    char buffer[64];
    QCOMPARE(QString::fromLatin1(::print64(value, buffer, sizeof buffer)), text);
    char small[4];
    // A 4-byte buffer holds at most 3 characters and the terminator; shorter results fit whole.
    QCOMPARE(std::strlen(::print64(value, small, sizeof small)), std::min<size_t>(3, text.size()));
}

void EngineUtilsTest::bytes_and_case()
{
    // swap64 reverses the order of the eight bytes.
    QCOMPARE(swap64(0x0102030405060708ULL), 0x0807060504030201ULL);
    char text[] = "dsc01.jpg";
    // strupr upper-cases in place and returns the same buffer.
    QCOMPARE(QByteArray(strupr(text)), QByteArray("DSC01.JPG"));
}

void EngineUtilsTest::disk_space()
{
    struct statvfs info;
    QCOMPARE(statvfs("/", &info), 0);
    // The expected value is the blocks free to unprivileged users times the fragment size.
    const qint64 expected = qint64(info.f_bavail) * qint64(info.f_frsize);
    const qint64 free = getdiskspace("/");
    QVERIFY(free >= 0);
    // Other processes write meanwhile; the two readings agree closely.
    QVERIFY(qAbs(free - expected) < qint64(1) << 30);
    // A missing path and an empty path both give -1.
    QCOMPARE(getdiskspace("/no/such/folder/anywhere"), qint64(-1));
    QCOMPARE(getdiskspace(""), qint64(-1));
}

void EngineUtilsTest::log_folder_follows_xdg_state_home()
{
    EnvGuard guard("XDG_STATE_HOME");
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    // The result is the folder, the program name and a trailing dot; the folder "tidewhistle" is
    // created under XDG_STATE_HOME.
    const QString base = debug_path_base();
    QCOMPARE(base, state.path() + "/tidewhistle/test_engine_utils.");
    QVERIFY(QFileInfo(state.path() + "/tidewhistle").isDir());

    // A relative XDG_STATE_HOME is ignored, as the XDG rules say.
    qputenv("XDG_STATE_HOME", "relative/state");
    // The fallback is ~/.local/state.
    QCOMPARE(debug_path_base(), QDir::homePath() + "/.local/state/tidewhistle/test_engine_utils.");
}

void EngineUtilsTest::temporary_names_are_private_and_fresh()
{
    // Each call creates a file and returns a fresh name.
    const QString first = qtmpnam("twhl", "tmp");
    const QString second = qtmpnam("twhl", "tmp");
    QVERIFY(!first.isEmpty());
    QVERIFY(!second.isEmpty());
    QVERIFY(first != second);

    const QRegularExpression pattern("/twhl(\\d{8})\\.tmp$");
    const auto m1 = pattern.match(first);
    const auto m2 = pattern.match(second);
    QVERIFY(m1.hasMatch());
    QVERIFY(m2.hasMatch());
    // The eight-digit number rises by at least one from call to call.
    QVERIFY(m2.captured(1).toLongLong() >= m1.captured(1).toLongLong() + 1);

    struct stat file_info;
    // lstat rather than stat, so a link standing in the file's place would fail S_ISREG.
    QCOMPARE(lstat(first.toLocal8Bit().constData(), &file_info), 0);
    QVERIFY(S_ISREG(file_info.st_mode));
    // Only the owner may read and write the file (0600) and use its folder (0700).
    QCOMPARE(int(file_info.st_mode & 0777), 0600);
    struct stat folder_info;
    QCOMPARE(lstat(QFileInfo(first).absolutePath().toLocal8Bit().constData(), &folder_info), 0);
    QCOMPARE(int(folder_info.st_mode & 0777), 0700);
    QFile::remove(first);
    QFile::remove(second);
}

void EngineUtilsTest::temporary_names_refuse_a_planted_link()
{
    EnvGuard guard("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
    // Someone made our folder's name a link to a folder of theirs.
    QVERIFY(QFile::link(elsewhere.path(), runtime.path() + "/tidewhistle"));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // qtmpnam returns an empty name instead of using the folder the link points to.
    QCOMPARE(qtmpnam("twhl", "tmp"), QString());
    // Nothing is created in the folder the link points to.
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
}

void EngineUtilsTest::last_error_is_per_thread()
{
    // The last error is kept per thread, so the worker's ENOSPC leaves the main thread's EIO
    // untouched.
    SetLastError(EIO);
    int other = -1;
    std::thread worker([&other] {
        SetLastError(ENOSPC);
        other = GetLastError();
    });
    worker.join();
    QCOMPARE(other, ENOSPC);
    QCOMPARE(GetLastError(), EIO);
    // Setting 0 returns 0 and leaves the code clear for later tests.
    QCOMPARE(SetLastError(0), 0);
}

void EngineUtilsTest::error_descriptions_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // Each row gives an error code and its expected text; codes 0 and 99999 fall back to "Error
    // code N".
    QTest::newRow("no such file") << ENOENT << "No such file or folder";
    QTest::newRow("i/o") << EIO << "Input/output error";
    QTest::newRow("one of the system's") << ENOTEMPTY << "Directory not empty";
    QTest::newRow("zero") << 0 << "Error code 0";
    QTest::newRow("unknown") << 99999 << "Error code 99999";
}

void EngineUtilsTest::error_descriptions()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(tstring_to_qstring(get_error_desc(error)), text);
}

void EngineUtilsTest::critical_sections_mark_the_thread()
{
    QMutex section;
    // Counts the sections this thread holds through enter_critical_section.
    QCOMPARE(shared_sections_held(), 0);
    enter_critical_section(&section);
    QCOMPARE(shared_sections_held(), 1);
    // tryLock fails from the same thread, so the mutex really is held (QMutex is not recursive).
    QVERIFY(!section.tryLock());
    leave_critical_section(&section);
    QCOMPARE(shared_sections_held(), 0);
    // After leaving, the mutex can be taken again; it is unlocked before being destroyed.
    QVERIFY(section.tryLock());
    section.unlock();
}

void EngineUtilsTest::crash_guard_returns_to_the_failure_path()
{
    QVERIFY(faulted_under_guard(touch_forbidden_page));
    // Code that returns normally is not reported as a fault.
    QVERIFY(!faulted_under_guard([] { return 0; }));
    // After both runs the depth is 0 and the handlers are gone, so each stop undoes its start.
    QCOMPARE(safe_execution_depth(), 0);
    QVERIFY(!safe_execution_handlers_installed());
    // The signal mask was restored: a second fault is caught as well.
    QVERIFY(faulted_under_guard(touch_forbidden_page));
}

void EngineUtilsTest::crash_guard_nests_and_restores_handlers()
{
    volatile bool outer_faulted = true;
    volatile bool inner_faulted = false;
    // An outer guard comes first; faulted_under_guard then pushes a second level.
    if (sigsetjmp(*start_safe_execution(), 1) == 0) {
        // The fault returns to the inner sigsetjmp, not the outer one, so the outer block carries
        // on.
        inner_faulted = faulted_under_guard(touch_forbidden_page);
        // The inner guard is gone; the outer one still holds the handlers.
        QVERIFY(safe_execution_handlers_installed());
        QCOMPARE(safe_execution_depth(), 1);
        outer_faulted = false;
    }
    stop_safe_execution();
    QVERIFY(inner_faulted);
    QVERIFY(!outer_faulted);
    // The handlers are removed only when the outermost guard stops.
    QVERIFY(!safe_execution_handlers_installed());
}

void EngineUtilsTest::fault_outside_a_guard_still_kills()
{
    // A guard on one thread must not swallow a fault on another.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // This thread holds a guard for 5 seconds while the child's main thread faults with no
        // guard.
        std::thread guarded([] {
            if (sigsetjmp(*start_safe_execution(), 1) == 0)
                sleep(5);
            stop_safe_execution();
        });
        // The 100 ms pause gives the other thread time to set its guard first.
        usleep(100 * 1000);
        touch_forbidden_page();
        _exit(0); // not reached when the fault kills us
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // Killed by the signal, or by a sanitizer's report of it: never a clean exit.
    QVERIFY(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
}

void EngineUtilsTest::languages_from_the_environment_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lc_all");
    QTest::addColumn<QString>("lc_messages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("expected");
    // Each row gives LANGUAGE, LC_ALL, LC_MESSAGES, LANG and the expected list. Encoding and
    // modifier are dropped and the name lower-cased: "de_DE.UTF-8" becomes "de_de".
    QTest::newRow("lang only") << "" << "" << "" << "de_DE.UTF-8" << QStringList{"de_de"};
    // LANGUAGE entries come first, in order, then the locale.
    QTest::newRow("language list first") << "fr:de" << "" << "" << "de_DE.UTF-8" << QStringList{"fr", "de", "de_de"};
    // LC_ALL overrides LC_MESSAGES and LANG, and "@euro" is dropped along with the encoding.
    QTest::newRow("lc_all wins") << "" << "fr_FR.UTF-8@euro" << "de_DE" << "en_US" << QStringList{"fr_fr"};
    QTest::newRow("lc_messages over lang") << "" << "" << "pt_BR" << "en_US" << QStringList{"pt_br"};
    // Under the C locale, LANGUAGE is ignored and the list is empty.
    QTest::newRow("C locale ignores LANGUAGE") << "fr" << "" << "" << "C" << QStringList{};
    QTest::newRow("nothing set") << "" << "" << "" << "" << QStringList{};
    // A repeated name appears only once.
    QTest::newRow("no duplicates") << "en_GB:en_GB" << "" << "" << "en_GB.UTF-8" << QStringList{"en_gb"};
}

void EngineUtilsTest::languages_from_the_environment()
{
    QFETCH(QString, language);
    QFETCH(QString, lc_all);
    QFETCH(QString, lc_messages);
    QFETCH(QString, lang);
    QFETCH(QStringList, expected);
    EnvGuard g1("LANGUAGE"), g2("LC_ALL"), g3("LC_MESSAGES"), g4("LANG");
    // An empty value unsets the variable, so the "nothing set" row really has none set.
    auto set = [](const char* name, const QString& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    };
    set("LANGUAGE", language);
    set("LC_ALL", lc_all);
    set("LC_MESSAGES", lc_messages);
    set("LANG", lang);
    QCOMPARE(init_internationalization(), expected);
}

void EngineUtilsTest::open_url_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("result");
    // Each row gives the input, the URL the opener should get (empty for none), and the return
    // code. A plain path becomes a file URL.
    QTest::newRow("folder") << "/home/user/Pictures/Recovered" << "file:///home/user/Pictures/Recovered" << 0;
    // Quotes and shell characters stay part of the path inside the URL.
    QTest::newRow("folder with quotes") << "/tmp/a\"b; rm -rf x" << QUrl::fromLocalFile("/tmp/a\"b; rm -rf x").toString() << 0;
    QTest::newRow("no scheme") << "www.example.com/help" << "http://www.example.com/help" << 0;
    QTest::newRow("host and port") << "localhost:8080/help" << "http://localhost:8080/help" << 0;
    QTest::newRow("https") << "https://example.com" << "https://example.com" << 0;
    QTest::newRow("http") << "http://example.com" << "http://example.com" << 0;
    QTest::newRow("other scheme refused") << "ftp://example.com" << "" << -1;
    QTest::newRow("script refused") << "javascript:alert(1)" << "" << -1;
    QTest::newRow("file scheme refused") << "file:///etc/passwd" << "" << -1;
    QTest::newRow("empty") << "" << "" << -1;
}

void EngineUtilsTest::open_url()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);
    QFETCH(int, result);
    QList<QUrl> seen;
    // The opener is replaced by a recorder that reports success, so nothing is really opened.
    set_url_opener([&seen](const QUrl& u) {
        seen << u;
        return true;
    });
    const int r = ::open_url(url.toStdString());
    // The default opener is restored before any check, since a failing QCOMPARE returns from the
    // function.
    set_url_opener({});
    QCOMPARE(r, result);
    if (opened.isEmpty()) {
        QVERIFY(seen.isEmpty());
    } else {
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first(), QUrl(opened));
    }
}

QTEST_GUILESS_MAIN(EngineUtilsTest)
#include "test_engine_utils.moc"
