// Expansion rules that turn the entries of the model table into class members.
// Requests and nested shapes keep a has-been-set flag beside each member;
// results keep plain values.
#pragma once

#include <utility>

// clang-format off
#define DIVERO_FLAGGED_ACCESSORS(T_, N_) \
    const T_& Get##N_() const            \
    {                                    \
        return m_##N_;                   \
    }                                    \
    bool N_##HasBeenSet() const          \
    {                                    \
        return m_##N_##HasBeenSet;       \
    }                                    \
    void Set##N_(const T_& in_value)     \
    {                                    \
        m_##N_##HasBeenSet = true;       \
        m_##N_ = in_value;               \
    }                                    \
    void Set##N_(T_&& in_value)          \
    {                                    \
        m_##N_##HasBeenSet = true;       \
        m_##N_ = std::move(in_value);    \
    }

#define DIVERO_FLAGGED_FIELDS(T_, N_) \
    T_ m_##N_{};                      \
    bool m_##N_##HasBeenSet = false;

#define DIVERO_PLAIN_GETTER(T_, N_) \
    const T_& Get##N_() const       \
    {                               \
        return m_##N_;              \
    }

#define DIVERO_PLAIN_FIELD(T_, N_) T_ m_##N_{};
// clang-format on
