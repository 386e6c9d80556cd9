// The readers that turn a connection's settings into typed values, with aliases, fallbacks and the driver-wide section.
#include "DriverSupport/Core/DSConnectionUtils.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DriverSupport/Core/DSLoggerFactory.h"
#include "DriverSupport/Core/DSMessageComponents.h"
#include "DriverSupport/Core/DSReaderSupport.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DriverSupport
{

using Support::orlek_wstring;

namespace
{

// The reader lines keep the class name their log filters have always matched.
const char READER_CLASS[] = "DSConnecionUtils";
// Used for the entrance lines and for the integer readers' warnings; the other reader lines carry
// READER_CLASS. A log filter on one name therefore misses the lines of the other.
const char UTILS_CLASS[] = "DSConnectionUtils";

#define DS_READER_ENTRANCE(logger, function) \
    ORLEK_LOG_FUNCTION_ENTRANCE((logger), "Orlek::DriverSupport", UTILS_CLASS, (function))

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::ENC_UTF8);
}

bool FindInSettings(const orlek_wstring& in_key, const DSConnectionUtils::Settings& in_settings,
                    orlek_wstring& out_value)
{
    // On a miss out_value is left untouched, and the readers above rely on this to keep a caller's
    // default. A key that is present with an empty value counts as found.
    DSConnectionUtils::Settings::const_iterator found = in_settings.find(in_key);
    if (in_settings.end() == found)
    {
        return false;
    }
    out_value = found->second.GetWStringValue();
    return true;
}

// The key, then its aliases, in one source; in_source names it in the lines.
template <typename t_Find>
bool ReadWithAliases(const orlek_wstring& in_key, orlek_wstring& out_value, const DSSettingAliases& in_aliases,
                     Support::ILogger* in_logger, const char* in_function, const char* in_source, t_Find in_find)
{
    // Converted once, because the log lines below need a narrow string that lives through the
    // whole call.
    const std::string key = Utf8(in_key);
    // The key itself goes first, so an alias is looked at only when this source lacks the key.
    if (in_find(in_key, out_value))
    {
        LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, in_function, "Successfully read %s from %s.",
                      key.c_str(), in_source);
        return true;
    }
    LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, in_function,
                  "%s not available from %s. Trying the aliases if any.", key.c_str(), in_source);
    DSSettingAliases::const_iterator aliases = in_aliases.find(in_key);
    if (in_aliases.end() == aliases)
    {
        LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, in_function, "No alias available for %s.",
                      key.c_str());
        return false;
    }
    // The first alias that is found wins. With aliases B and C for key A, a source that holds both
    // B and C gives the value of B.
    for (const orlek_wstring& alias : aliases->second)
    {
        const std::string aliasText = Utf8(alias);
        LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, in_function,
                      "Attempting to read alias %s of %s from %s.", aliasText.c_str(), key.c_str(), in_source);
        if (in_find(alias, out_value))
        {
            LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, in_function,
                          "Successfully read alias %s of %s from %s.", aliasText.c_str(), key.c_str(), in_source);
            return true;
        }
    }
    return false;
}

// The typed readers differ only in how they turn the text into their value;
// in_convert answers whether it could.
template <typename t_Value, typename t_Convert>
bool ReadAs(const orlek_wstring& in_key, const DSConnectionUtils::Settings& in_settings, t_Value& out_value,
            bool in_isRequired, Support::ILogger* in_logger, const DSConnectionSettingProperties& in_properties,
            const orlek_wstring& in_fallbackKey, const char* in_function, t_Convert in_convert)
{
    // The work has two stages: ReadSetting finds the text, then in_convert turns it into the
    // value. The entrance line carries the typed reader's name, and ReadSetting logs its own
    // entrance after it.
    DS_READER_ENTRANCE(in_logger, in_function);
    orlek_wstring text;
    // A missing optional setting ends here with out_value unchanged; a missing required one raises
    // its error inside ReadSetting.
    if (!DSConnectionUtils::ReadSetting(in_key, in_settings, text, in_logger, in_isRequired, in_properties,
                                        in_fallbackKey))
    {
        return false;
    }
    // False can thus mean either a missing setting or text that could not be converted, and the
    // caller cannot tell the two apart.
    return in_convert(text, out_value);
}

// Strict integers: invalid text warns, or the error passes on when the policy says so.
template <typename t_Value, typename t_Convert>
bool ReadInteger(const orlek_wstring& in_key, const DSConnectionUtils::Settings& in_settings, t_Value& out_value,
                 bool in_isRequired, Support::ILogger* in_logger, const DSConnectionSettingProperties& in_properties,
                 const orlek_wstring& in_fallbackKey, const char* in_function, t_Convert in_convert)
{
    // The lambda captures by reference, which holds because ReadAs calls it before this function
    // returns.
    return ReadAs(in_key, in_settings, out_value, in_isRequired, in_logger, in_properties, in_fallbackKey,
                  in_function,
                  [&](const orlek_wstring& in_text, t_Value& out_converted)
                  {
                      try
                      {
                          // The assignment happens only after the conversion has succeeded, so
                          // invalid text leaves the caller's value as it was.
                          out_converted = in_convert(in_text);
                          return true;
                      }
                      catch (const Support::ErrorException& e)
                      {
                          // This policy covers ErrorException only; an exception of another type
                          // passes through in either case.
                          if (in_properties.m_rethrowInvalidValues)
                          {
                              // A bare throw passes on the original exception object, with its own
                              // type and message.
                              throw;
                          }
                          LogReaderLine(in_logger, Support::LOG_WARNING, 2, UTILS_CLASS, in_function,
                                        "Error occurred while reading setting %s. Error: %s", Utf8(in_key).c_str(),
                                        Utf8(DSLoggerFactory::GetErrorMessageEnUS(e)).c_str());
                          // Invalid text is then treated as if the setting were missing, even for
                          // a required one: the caller gets false and no exception.
                          return false;
                      }
                  });
}

// The port's text as a number from 0 to 65535, or -1 after the logged reason.
std::int64_t ConvertPort(const orlek_wstring& in_text, Support::ILogger* in_logger)
{
    // Only for the lines below, which show the setting as every settings line does.
    const std::string text = Support::MaskUrlUserInfo(Utf8(in_text));
    try
    {
        // The 64-bit conversion keeps numbers beyond the port range intact for the check below:
        // "70000" becomes 70000 and gives -1, where a cast to 16 bits would have made it 4464.
        const std::int64_t value = Support::NumberConverter::ConvertWStringToInt64(in_text, true);
        // Both ends are valid, so "0" is accepted. A negative result is free to mean failure,
        // since no accepted port is below 0.
        return (0 <= value && value <= 65535) ? value : -1;
    }
    catch (const Support::ErrorException& e)
    {
        // Text that is no number is only logged here; whether it becomes an error is for ReadPort
        // to decide.
        LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadPort",
                      "Error occurred while trying to convert %s to int64. Error detail: %s", text.c_str(),
                      Utf8(DSLoggerFactory::GetErrorMessageEnUS(e)).c_str());
    }
    catch (...)
    {
        // Other exceptions also end as -1, so ReadPort has a single failure path.
        LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadPort",
                      "Unknown error occurred while trying to convert %s to int64.", text.c_str());
    }
    return -1;
}

}  // namespace

bool DSConnectionUtils::ReadSetting(const orlek_wstring& in_key, const Settings& in_settings, orlek_wstring& out_value,
                                    Support::ILogger* in_logger, bool in_isRequired,
                                    const DSConnectionSettingProperties& in_properties, orlek_wstring in_fallbackKey)
{
    DS_READER_ENTRANCE(in_logger, "ReadSetting");
    // Without a fallback key one read is enough, and it can carry in_isRequired itself.
    if (in_fallbackKey.IsNull() || in_fallbackKey.IsEmpty())
    {
        return ReadSettingInternal(in_key, in_settings, out_value, in_logger, in_isRequired, in_properties);
    }
    // Both reads are made as optional ones, even for a required setting: a required first read
    // would throw before the fallback key had its turn. The fallback is read only when the key was
    // found in no source, under its name or an alias.
    if (ReadSettingInternal(in_key, in_settings, out_value, in_logger, false, in_properties) ||
        ReadSettingInternal(in_fallbackKey, in_settings, out_value, in_logger, false, in_properties))
    {
        return true;
    }
    // A second, required read of the key names the key, not its fallback, in the error.
    return in_isRequired && ReadSettingInternal(in_key, in_settings, out_value, in_logger, true, in_properties);
}

bool DSConnectionUtils::ReadSettingInternal(const orlek_wstring& in_key, const Settings& in_settings,
                                            orlek_wstring& out_value, Support::ILogger* in_logger, bool in_isRequired,
                                            const DSConnectionSettingProperties& in_properties)
{
    const std::string key = Utf8(in_key);
    // The section may be in use although the policy does not ask for it, so the flag goes through
    // this call instead of being tested directly.
    const bool isDriverWide = IsUseDriverWideConfigurations(in_properties.m_useDriverWideConfiguration);
    // The order matters only when the driver-wide section is a source at all; with the section
    // off, m_isDriverWideFirst has no effect and the connection settings are read.
    const bool isDriverWideFirst = isDriverWide && in_properties.m_isDriverWideFirst;
    bool found = false;
    if (isDriverWideFirst)
    {
        LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadSetting",
                      "Reading %s from driver-wide configurations.", key.c_str());
        // Each source is searched for the key and all its aliases before the other is tried. An
        // alias in the first source therefore beats the key itself in the second.
        found = ReadDriverWideSetting(in_key, out_value, in_properties.m_aliases, in_logger);
    }
    else
    {
        LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadSetting",
                      "Reading %s from connection string/DSN.", key.c_str());
        found = ReadConnectionSetting(in_key, in_settings, out_value, in_properties.m_aliases, in_logger);
    }
    // Turns to the source not tried yet. Without the driver-wide section there is no second one,
    // as the connection settings were already read above.
    if (!found && isDriverWide)
    {
        if (isDriverWideFirst)
        {
            LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadSetting",
                          "%s not available from driver-wide configurations. Reading it from connection string/DSN.",
                          key.c_str());
            found = ReadConnectionSetting(in_key, in_settings, out_value, in_properties.m_aliases, in_logger);
        }
        else
        {
            LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadSetting",
                          "%s not available from connection string/DSN. Reading it from driver wide configurations.",
                          key.c_str());
            found = ReadDriverWideSetting(in_key, out_value, in_properties.m_aliases, in_logger);
        }
    }
    // Comes after both sources, so a required setting may be given in either. An optional one just
    // answers false, with out_value unchanged.
    if (!found && in_isRequired)
    {
        DSI::DSIExceptionUtilities::DSIThrowRequiredSettingNotFoundException(in_key);
    }
    return found;
}

bool DSConnectionUtils::ReadConnectionSetting(const orlek_wstring& in_key, const Settings& in_settings,
                                              orlek_wstring& out_value, Support::ILogger* in_logger)
{
    DS_READER_ENTRANCE(in_logger, "ReadConnectionSetting");
    // This overload looks for the exact key alone, with no aliases and no line about the outcome;
    // the one below adds both.
    return FindInSettings(in_key, in_settings, out_value);
}

bool DSConnectionUtils::ReadConnectionSetting(const orlek_wstring& in_key, const Settings& in_settings,
                                              orlek_wstring& out_value, const DSSettingAliases& in_aliases,
                                              Support::ILogger* in_logger)
{
    DS_READER_ENTRANCE(in_logger, "ReadConnectionSetting");
    // The lambda binds the settings, so that ReadWithAliases can search this source and the
    // driver-wide one with the same code.
    return ReadWithAliases(in_key, out_value, in_aliases, in_logger, "ReadConnectionSetting",
                           "connection string/DSN",
                           [&in_settings](const orlek_wstring& in_name, orlek_wstring& out_found)
                           { return FindInSettings(in_name, in_settings, out_found); });
}

bool DSConnectionUtils::ReadDriverWideSetting(const orlek_wstring& in_key, orlek_wstring& out_value,
                                              const DSSettingAliases& in_aliases, Support::ILogger* in_logger)
{
    DS_READER_ENTRANCE(in_logger, "ReadDriverWideSetting");
    // FindInDriverWide takes the place of the lambda used for the connection settings: it gets a
    // name and an output string and answers whether the name was found.
    return ReadWithAliases(in_key, out_value, in_aliases, in_logger, "ReadDriverWideSetting",
                           "driver-wide configurations", FindInDriverWide);
}

bool DSConnectionUtils::ReadBooleanSetting(const orlek_wstring& in_key, const Settings& in_settings, bool& out_value,
                                           bool in_isRequired, Support::ILogger* in_logger,
                                           const DSConnectionSettingProperties& in_properties,
                                           orlek_wstring in_fallbackKey)
{
    return ReadAs(in_key, in_settings, out_value, in_isRequired, in_logger, in_properties, in_fallbackKey,
                  "ReadBooleanSetting",
                  [](const orlek_wstring& in_text, bool& out_converted)
                  {
                      // Only "1" and "true", in any case, give true. Other text, such as "yes" or
                      // "on", gives false.
                      out_converted = in_text.IsEqual(orlek_wstring(L"1"), orlek_wstring::CASE_INSENSITIVE_DEFAULT) ||
                                      in_text.IsEqual(orlek_wstring(L"true"), orlek_wstring::CASE_INSENSITIVE_DEFAULT);
                      // There is no invalid text for a boolean: once the setting is found,
                      // out_value is overwritten and the reader answers true, without a warning.
                      return true;
                  });
}

bool DSConnectionUtils::ReadInt32Setting(const orlek_wstring& in_key, const Settings& in_settings,
                                         std::int32_t& out_value, bool in_isRequired, Support::ILogger* in_logger,
                                         const DSConnectionSettingProperties& in_properties,
                                         orlek_wstring in_fallbackKey)
{
    // The range comes from the conversion: "3000000000" is too large here but fits
    // ReadUInt32Setting. Failures follow the policy in ReadInteger.
    return ReadInteger(in_key, in_settings, out_value, in_isRequired, in_logger, in_properties, in_fallbackKey,
                       "ReadInt32Setting", [](const orlek_wstring& in_text)
                       { return Support::NumberConverter::ConvertWStringToInt32(in_text, true); });
}

bool DSConnectionUtils::ReadUInt32Setting(const orlek_wstring& in_key, const Settings& in_settings,
                                          std::uint32_t& out_value, bool in_isRequired, Support::ILogger* in_logger,
                                          const DSConnectionSettingProperties& in_properties,
                                          orlek_wstring in_fallbackKey)
{
    // Differs from ReadInt32Setting only in the conversion, which accepts up to 4294967295.
    return ReadInteger(in_key, in_settings, out_value, in_isRequired, in_logger, in_properties, in_fallbackKey,
                       "ReadUInt32Setting", [](const orlek_wstring& in_text)
                       { return Support::NumberConverter::ConvertWStringToUInt32(in_text, true); });
}

bool DSConnectionUtils::ReadPort(const Settings& in_settings, std::uint16_t& out_port, bool in_isRequired,
                                 Support::ILogger* in_logger, const DSConnectionSettingProperties& in_properties,
                                 const orlek_wstring& in_portKey)
{
    DS_READER_ENTRANCE(in_logger, "ReadPort");
    orlek_wstring text;
    // No fallback key is passed, so only the port key and its aliases count. A missing optional
    // port returns before ThrowIfInvalidPort is read.
    if (!ReadSetting(in_portKey, in_settings, text, in_logger, in_isRequired, in_properties))
    {
        return false;
    }
    const std::string key = Utf8(in_portKey);
    // The text passes through the mask before it is logged, as someone may have entered a whole
    // URL in the port's place.
    LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadPort",
                  "Port key name: %s. String value read: %s.", key.c_str(),
                  Support::MaskUrlUserInfo(Utf8(text)).c_str());
    // Set before the read, because ReadBooleanSetting leaves the variable alone when the setting
    // is missing: invalid ports are errors unless the setting turns this off, as "0" or "false"
    // does.
    bool throwIfInvalid = true;
    ReadBooleanSetting(orlek_wstring(L"ThrowIfInvalidPort"), in_settings, throwIfInvalid, false, in_logger,
                       in_properties);
    LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadPort", "ThrowIfInvalidPort: %s",
                  throwIfInvalid ? "true" : "false");
    const std::int64_t port = ConvertPort(text, in_logger);
    // ConvertPort has already limited the number to 0 through 65535, so the cast below loses
    // nothing.
    if (0 <= port)
    {
        out_port = static_cast<std::uint16_t>(port);
        return true;
    }
    // This depends on ThrowIfInvalidPort alone. An invalid port raises the error even when the
    // port is optional, and a required one gives only false when the setting is off.
    if (throwIfInvalid)
    {
        // The error names the key that was asked for, also when the text came from an alias.
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DS_COMPONENT_ID,
                                            MSG_KEY("DSInvalidPortError"), {in_portKey}));
    }
    LogReaderLine(in_logger, Support::LOG_DEBUG, 3, READER_CLASS, "ReadPort",
                  "Invalid value specified for %s. Using default value instead.", key.c_str());
    // out_port has not been written, so the default is whatever the caller put there before the
    // call.
    return false;
}

bool DSConnectionUtils::ReadUTF8StringSetting(const orlek_wstring& in_key, const Settings& in_settings,
                                              std::string& out_value, bool in_isRequired, Support::ILogger* in_logger,
                                              const DSConnectionSettingProperties& in_properties,
                                              orlek_wstring in_fallbackKey)
{
    return ReadAs(in_key, in_settings, out_value, in_isRequired, in_logger, in_properties, in_fallbackKey,
                  "ReadUTF8StringSetting",
                  [](const orlek_wstring& in_text, std::string& out_converted)
                  {
                      // Nothing is checked here, so an empty setting gives an empty string and
                      // still counts as read.
                      out_converted = Utf8(in_text);
                      return true;
                  });
}

}  // namespace DriverSupport
}  // namespace Orlek
