// The answer of a service call: a result on success, an error otherwise.
#pragma once

#include <utility>

namespace Aws
{
namespace Utils
{
// Holds a result and an error side by side with a flag telling which one counts; the getters do
// not check it, so callers ask IsSuccess() first. Each converting constructor default-constructs
// the other member, and R and E must be different types or the constructors would clash.
template <typename R, typename E>
class Outcome
{
public:
    Outcome() : m_success(false) {}
    Outcome(const R& in_result) : m_result(in_result), m_success(true) {}
    Outcome(const E& in_error) : m_error(in_error), m_success(false) {}
    Outcome(R&& in_result) : m_result(std::move(in_result)), m_success(true) {}
    Outcome(E&& in_error) : m_error(std::move(in_error)), m_success(false) {}

    Outcome(const Outcome&) = default;
    Outcome(Outcome&&) = default;
    Outcome& operator=(const Outcome&) = default;
    Outcome& operator=(Outcome&&) = default;

    const R& GetResult() const { return m_result; }
    R& GetResult() { return m_result; }
    // The flag stays true after the result has been moved out.
    R&& GetResultWithOwnership() { return std::move(m_result); }
    const E& GetError() const { return m_error; }
    E& GetError() { return m_error; }
    bool IsSuccess() const { return m_success; }

private:
    R m_result;
    E m_error;
    bool m_success;
};
}  // namespace Utils
}  // namespace Aws
