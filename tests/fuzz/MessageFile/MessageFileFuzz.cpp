// Fuzzes the message file parser over an in-memory file: any text is read or
// refused with a diagnostic, and reading it in one step or suspending after
// every message gives the same messages.
#include "DSI/ParserContext.h"
#include "fuzz/FuzzSupport.h"
#include "Support/ErrorException.h"
#include "Support/IFile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace Orlek::Support;
using Orlek::DSI::ParserContext;

namespace
{
// A forward-only, read-only file over its own copy of the bytes. Seeking, writing, extending and
// reopening report failure, so the parser has to manage with sequential reads.
class MemoryFile : public IFile
{
public:
    explicit MemoryFile(const std::string& in_bytes) : m_bytes(in_bytes), m_name("fuzz.xml") {}

    bool IsOpen() const override { return m_isOpen; }
    void Flush() override {}
    const orlek_wstring& GetName() const override { return m_name; }
    std::int64_t GetPosition() override { return static_cast<std::int64_t>(m_position); }
    std::int64_t Read(void* io_buffer, std::int64_t in_size) override
    {
        if (!m_isOpen || in_size < 0)
        {
            return -1;
        }
        // The position never passes the end, so the subtraction cannot wrap. With 10 bytes and the
        // position at 8, a request for 4 returns 2, and the next returns 0 for the end of the
        // file.
        const std::size_t count = std::min(static_cast<std::size_t>(in_size), m_bytes.size() - m_position);
        std::memcpy(io_buffer, m_bytes.data() + m_position, count);
        m_position += count;
        return static_cast<std::int64_t>(count);
    }
    bool ReOpen(FileOpenMode) override { return false; }
    std::int64_t Seek(std::int64_t, SeekDirection) override { return -1; }
    std::int64_t Write(const void*, std::int64_t) override { return -1; }
    std::int64_t Extend(std::int64_t) override { return -1; }
    void Clear() override {}
    void Close() override { m_isOpen = false; }

private:
    std::string m_bytes;
    orlek_wstring m_name;
    std::size_t m_position = 0;
    bool m_isOpen = true;
};

// Component id, key, text and native error code, in the order Add receives them; tuples compare
// member by member.
typedef std::tuple<std::int32_t, std::string, std::string, std::int32_t> Message;

class CollectingSink : public ParserContext::MessageSink
{
public:
    explicit CollectingSink(bool in_suspendEach) : m_suspendEach(in_suspendEach) {}

    bool Add(std::int32_t in_componentId, const orlek_wstring& in_key, const orlek_wstring& in_text,
             std::int32_t in_nativeErrorCode) override
    {
        m_messages.emplace_back(in_componentId, in_key.GetAsAnsiString(ENC_UTF8), in_text.GetAsAnsiString(ENC_UTF8),
                                in_nativeErrorCode);
        // True asks the parser to suspend after this message, and ReadAll then resumes it with
        // another call.
        return m_suspendEach;
    }

    std::vector<Message> m_messages;

private:
    bool m_suspendEach;
};

// The messages read before the parse ended or was refused.
std::vector<Message> ReadAll(const std::string& in_bytes, bool in_suspendEach)
{
    // Declared outside the try block so that messages collected before an exception are still
    // returned. Refused inputs are therefore compared between the two modes as well.
    CollectingSink sink(in_suspendEach);
    try
    {
        ParserContext context(AutoPtr<IFile>(new MemoryFile(in_bytes)), true);
        std::size_t steps = 0;
        while (context.ParseXMLFile(sink))
        {
            // Each suspension follows a message, and a message takes up at least one byte of
            // input, so more resumptions than bytes mean that the parser makes no progress.
            FUZZ_CHECK(++steps <= in_bytes.size(), "the parse does not end");
        }
    }
    catch (const ErrorException&)
    {
    }
    catch (const std::exception&)
    {
    }
    return sink.m_messages;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string bytes = Orlek::Fuzz::Text(in_data, in_size);
    const std::vector<Message> whole = ReadAll(bytes, false);
    const std::vector<Message> stepwise = ReadAll(bytes, true);
    // Compares content and order, so the check can fail even when the two counts it prints are
    // equal.
    FUZZ_CHECK(whole == stepwise, "%zu messages in one step, %zu step by step", whole.size(), stepwise.size());
    return 0;
}
