// The product identity file: encrypted XML whose elements override product names and switch features.
#include "DriverSupport/Core/DriverID.h"

#include "DriverSupport/Core/DSCipher.h"
#include "Support/AutoPtr.h"
#include "Support/BinaryFile.h"
#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/FileOpenMode.h"
#include "Support/Trace.h"

#include <expat.h>
#include <openssl/evp.h>

#include <cstring>

namespace Orlek
{
namespace DriverSupport
{

using Support::orlek_wstring;

namespace
{

const std::size_t BLOCK_SIZE = 16;

// The identity file's own key data; the salt is the password default's.
const unsigned char DID_KEYDATA[DS_KEYDATA_LENGTH + 1] = "Yh2=Kc9]Ve5{Ms8;Jw4<Fp7>Dt3|Gr6.";

struct GlobalDriverID
{
    Support::CriticalSection m_lock{Support::LockRank::DRIVER_ID};
    Support::AutoPtr<DriverID> m_instance;
};

GlobalDriverID& Global()
{
    static GlobalDriverID s_global;
    return s_global;
}

const orlek_wstring& NotFound()
{
    static const orlek_wstring s_notFound(L"");
    return s_notFound;
}

void InitializeGlobalDriverID(const orlek_wstring& in_path)
{
    GlobalDriverID& global = Global();
    Support::CriticalSectionLock lock(global.m_lock);
    if (global.m_instance.IsNull())
    {
        global.m_instance.Attach(new DriverID(in_path));
    }
}

// Padding is removed by hand so that a file written without padding keeps its
// last block instead of losing everything.
void RemovePadding(std::string& io_text)
{
    if (io_text.size() < BLOCK_SIZE)
    {
        return;
    }
    const unsigned char count = static_cast<unsigned char>(io_text.back());
    if (0 == count || BLOCK_SIZE < count)
    {
        return;
    }
    for (std::size_t i = io_text.size() - count; i < io_text.size(); ++i)
    {
        if (static_cast<unsigned char>(io_text[i]) != count)
        {
            return;
        }
    }
    io_text.resize(io_text.size() - count);
}

// Keeps element name to trimmed text; see the element rules in OnEnd.
struct ParseState
{
    std::map<orlek_wstring, orlek_wstring>* m_values;
    orlek_wstring m_element;
    orlek_wstring m_text;
};

void XMLCALL OnStart(void* in_state, const XML_Char* in_name, const XML_Char**)
{
    static_cast<ParseState*>(in_state)->m_element = orlek_wstring(in_name);
}

// Line feeds come as pieces of their own; dropping them joins a value written
// over several lines.
void XMLCALL OnText(void* in_state, const XML_Char* in_text, int in_length)
{
    if (0 < in_length && '\n' != in_text[0])
    {
        static_cast<ParseState*>(in_state)->m_text += orlek_wstring(in_text, in_length);
    }
}

// An element holding other elements stores nothing: its name was cleared at
// the end of its first child.
void XMLCALL OnEnd(void* in_state, const XML_Char*)
{
    ParseState* state = static_cast<ParseState*>(in_state);
    if (!state->m_element.IsNull() && !state->m_element.IsEmpty())
    {
        orlek_wstring value = state->m_text;
        (*state->m_values)[state->m_element] = value.Trim();
    }
    state->m_element = orlek_wstring(L"");
    state->m_text = orlek_wstring(L"");
}

}  // namespace

DriverID::DriverID(const orlek_wstring& in_path)
{
    try
    {
        Decrypt(in_path);
    }
    catch (const Support::ErrorException&)
    {
        ORLEK_TRACE(2, "The product identity file could not be decrypted.");
    }
    if (!m_decryptedText.empty())
    {
        Parse();
    }
}

void DriverID::Decrypt(const orlek_wstring& in_path)
{
    Support::BinaryFile file(in_path, Support::OPENMODE_READONLY, nullptr, false);
    if (!file.IsOpen())
    {
        return;
    }
    DSCipherKey key;
    DeriveCipherKey(DID_KEYDATA, nullptr, key);
    AutoEVP_CIPHER_CTX context;
    EVP_DecryptInit_ex(context.Get(), EVP_aes_256_cbc(), nullptr, key.m_key, key.m_iv);
    EVP_CIPHER_CTX_set_padding(context.Get(), 0);

    unsigned char piece[BLOCK_SIZE];
    unsigned char plain[2 * BLOCK_SIZE];
    for (;;)
    {
        const std::int64_t count = file.Read(piece, BLOCK_SIZE);
        if (count <= 0)
        {
            break;
        }
        int written = 0;
        if (1 == EVP_DecryptUpdate(context.Get(), plain, &written, piece, static_cast<int>(count)))
        {
            m_decryptedText.append(reinterpret_cast<const char*>(plain), static_cast<std::size_t>(written));
        }
    }
    file.Close();
    RemovePadding(m_decryptedText);
}

void DriverID::Parse()
{
    ParseState state{&m_values, orlek_wstring(L""), orlek_wstring(L"")};
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (nullptr == parser)
    {
        return;
    }
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    // A syntax error stops the parse; the values stored before it stay.
    XML_Parse(parser, m_decryptedText.data(), static_cast<int>(m_decryptedText.size()), 1);
    XML_ParserFree(parser);
}

const orlek_wstring& DriverID::GetDriverIDValue(const orlek_wstring& in_path, const orlek_wstring& in_key,
                                                const DriverID* in_instance)
{
    if (nullptr == in_instance)
    {
        InitializeGlobalDriverID(in_path);
        in_instance = Global().m_instance.Get();
    }
    std::map<orlek_wstring, orlek_wstring>::const_iterator found = in_instance->m_values.find(in_key);
    return (in_instance->m_values.end() == found) ? NotFound() : found->second;
}

}  // namespace DriverSupport
}  // namespace Orlek
