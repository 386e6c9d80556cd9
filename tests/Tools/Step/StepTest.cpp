// Step reports to a host that exports "Orlek_stepKey", answered over a socket pair in-process.
#include "Support/Sockets.h"
#include "Support/StepRecord.h"
#include "Support/StepUtilities.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

// The key the driver looks up in its host.
extern "C" __attribute__((visibility("default"))) pthread_key_t Orlek_stepKey;
// The C linkage and default visibility come from the declaration above, so the variable keeps an
// unmangled, visible name that a symbol lookup at run time can match.
pthread_key_t Orlek_stepKey;

using Orlek::Support::StepUtilities;

namespace
{

// Each test gets a fresh socket pair: m_sockets[0] is the driver's end, held in m_record, and
// m_sockets[1] plays the host. Most tests run both ends on one thread, so the answers must be
// written before the step, or the step would wait for ever in its receive.
class StepTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(0, pthread_key_create(&Orlek_stepKey, nullptr));
        // The key must exist first. The lookup has to happen here because the first test reads
        // s_stepKey without sending a step.
        StepUtilities::GetStepKey();
    }

    void SetUp() override
    {
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, m_sockets));
        std::memset(&m_record, 0, sizeof(m_record));
        m_record.socket = m_sockets[0];
        std::strcpy(m_record.prefix, "T1:");
        // The value belongs to the calling thread alone; a thread started by a test sees null
        // until it sets its own.
        pthread_setspecific(Orlek_stepKey, &m_record);
    }

    void TearDown() override
    {
        pthread_setspecific(Orlek_stepKey, nullptr);
        // This goes through the record, not m_sockets[0], because a step may already have closed
        // that end and left -1 here; closing the saved number would close it twice.
        sock_close(m_record.socket);
        close(m_sockets[1]);
    }

    // The host's answers, written before the steps that read them.
    void Answer(const std::string& in_bytes)
    {
        ASSERT_EQ(static_cast<ssize_t>(in_bytes.size()),
                  write(m_sockets[1], in_bytes.data(), in_bytes.size()));
    }

    // Everything the driver sent so far, without waiting.
    std::string Received()
    {
        // The flag stays set on this end. Once the data is drained, read gives -1, or 0 if the
        // driver's end is closed, and either ends the loop.
        fcntl(m_sockets[1], F_SETFL, O_NONBLOCK);
        std::string all;
        char buffer[2048];
        ssize_t got;
        while (0 < (got = read(m_sockets[1], buffer, sizeof(buffer))))
        {
            all.append(buffer, static_cast<std::size_t>(got));
        }
        return all;
    }

    int m_sockets[2];
    orlek_step_record m_record;
};

TEST_F(StepTest, TheKeyIsFoundInTheHost)
{
    EXPECT_EQ(&Orlek_stepKey, StepUtilities::s_stepKey.load());
}

TEST_F(StepTest, AThreadSendsItsPrefixedStepsEachWithItsNul)
{
    // One zero byte answers each step and lets the thread go on.
    Answer(std::string(2, '\0'));
    StepUtilities::SendStepMessage("GetConnectionLock_SQLPrepare");
    StepUtilities::SendStepMessage("FreeConnectionLock_SQLPrepare");
    // The length is explicit because the text holds NULs: 3 + 28 + 1 bytes for the first message
    // and 3 + 29 + 1 for the second make 65.
    EXPECT_EQ(std::string("T1:GetConnectionLock_SQLPrepare\0T1:FreeConnectionLock_SQLPrepare\0", 65),
              Received());
    EXPECT_EQ(m_sockets[0], m_record.socket);
}

TEST_F(StepTest, AnAnswerOtherThanZeroEndsTheThreadsStepsForGood)
{
    Answer(std::string("\x01", 1));
    StepUtilities::SendStepMessage("SetCancelable_SQLExecute");
    EXPECT_EQ(-1, m_record.socket);
    StepUtilities::SendStepMessage("GetConnectionLock_SQLExecute");
    // Only the first message, and then the driver's end is closed.
    EXPECT_EQ(std::string("T1:SetCancelable_SQLExecute\0", 28), Received());
    char byte;
    // End of file proves that the socket was really closed; an open, silent one would give -1, as
    // Received left this end non-blocking.
    EXPECT_EQ(0, read(m_sockets[1], &byte, 1));
}

TEST_F(StepTest, AHostThatWentAwayEndsTheStepsWithoutSignal)
{
    // Sending to a closed peer raises SIGPIPE by default, which would end the test program before
    // the next expectation.
    close(m_sockets[1]);
    m_sockets[1] = -1;
    StepUtilities::SendStepMessage("GetConnectionLock_SQLExecDirect");
    EXPECT_EQ(-1, m_record.socket);
    // Gives TearDown a valid descriptor to close.
    m_sockets[1] = open("/dev/null", O_RDONLY);
}

TEST_F(StepTest, AThreadWithoutRecordSendsNothing)
{
    std::thread other([] { StepUtilities::SendStepMessage("GetConnectionLock_SQLFreeStmt"); });
    other.join();
    EXPECT_EQ("", Received());
    // Both ways of being switched off are tried directly: a record whose socket is -1, and no
    // record at all.
    orlek_step_record off = m_record;
    off.socket = -1;
    step_at(&off, "GetConnectionLock_SQLFreeStmt");
    step_at(nullptr, "GetConnectionLock_SQLFreeStmt");
    EXPECT_EQ("", Received());
}

// An empty handler is needed because an ignored signal would not interrupt the receive.
void IgnoreSignal(int) {}

TEST_F(StepTest, AnInterruptedReceiveIsMadeAgain)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = IgnoreSignal;  // no SA_RESTART: recv returns EINTR
    struct sigaction previous;
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    std::atomic<bool> done(false);
    orlek_step_record* record = &m_record;
    std::thread stepper(
        [&]
        {
            pthread_setspecific(Orlek_stepKey, record);
            StepUtilities::SendStepMessage("GetConnectionLock_SQLExecute");
            done = true;
        });
    char message[64];
    // Returns once the step has been sent; the pause after it gives the stepper time to block in
    // its receive, where the signal must find it.
    ASSERT_LT(0, read(m_sockets[1], message, sizeof(message)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(stepper.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    // Must precede the join, since the stepper finishes only after its answer.
    Answer(std::string(1, '\0'));
    stepper.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(m_sockets[0], m_record.socket);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(StepTest, SocketCallsReportTheirOutcome)
{
    char byte = 0;
    fcntl(m_sockets[0], F_SETFL, O_NONBLOCK);
    // The outcomes are told apart by value: -2 for nothing to read yet, 0 for a closed peer, -1
    // for a failed send, otherwise the byte count.
    EXPECT_EQ(-2, sock_recv(m_sockets[0], &byte, 1));
    EXPECT_EQ(3, sock_send(m_sockets[0], "abc", 3));
    EXPECT_EQ("abc", Received());
    close(m_sockets[1]);
    m_sockets[1] = open("/dev/null", O_RDONLY);
    EXPECT_EQ(0, sock_recv(m_sockets[0], &byte, 1));
    EXPECT_EQ(-1, sock_send(m_sockets[0], "abc", 3));
    sock_close(-1);
}

using StepDeathTest = StepTest;

TEST_F(StepDeathTest, AMessageBeyondItsRoomEndsTheProcess)
{
    // 990 prefix bytes, 32 of the step's name and the NUL make 1023, which the length check must
    // refuse. The death test runs the call in a child process, so this one survives.
    std::memset(m_record.prefix, 'p', 990);
    m_record.prefix[990] = '\0';
    EXPECT_DEATH(StepUtilities::SendStepMessage("GetConnectionLock_SQLAllocHandle"), "srclen <= dstsize");
}

}  // namespace
