#include "qtest_failures.h"

#include <QMetaObject>
#include <QTest>
#include <QThread>

QtTestFailures::~QtTestFailures()
{
    FailPending();
}

void QtTestFailures::Fail(const std::string& what)
{
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(what);
    }
    if (QThread::currentThread() == gui_.thread())
        FailPending();
    else
        QMetaObject::invokeMethod(&gui_, [this] { FailPending(); }, Qt::QueuedConnection);
}

void QtTestFailures::FailPending()
{
    std::vector<std::string> failures;
    {
        std::lock_guard lock(mutex_);
        failures.swap(pending_);
    }
    // Outside a QtTest run (the screenshots' maker) there is no test to fail: it reads the
    // recorded messages itself.
    if (QTest::currentTestFunction() == nullptr)
        return;
    for (const std::string& what : failures)
        QTest::qFail(what.c_str(), __FILE__, __LINE__);
}
