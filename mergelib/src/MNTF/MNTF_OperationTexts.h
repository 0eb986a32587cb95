#pragma once
// The progress texts of an operation factory: a title and a cancel-button
// label per kind of operation, kinds counted from 0.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MNTF_OperationTexts {
public:
    // The titles of the kinds in order; every cancel label is "Cancel".
    explicit MNTF_OperationTexts(std::vector<std::wstring> titles)
        : m_titles(std::move(titles)), m_cancelLabels(m_titles.size(), L"Cancel") {}

    bool IsValidKind(std::int32_t kind) const {
        return kind >= 0 && static_cast<std::size_t>(kind) < m_titles.size();
    }
    // Replaces the texts of a kind; false (and nothing changed) for an unknown kind.
    bool Set(std::int32_t kind, const std::wstring& title, const std::wstring& cancelLabel) {
        if (!IsValidKind(kind)) return false;
        m_titles[static_cast<std::size_t>(kind)] = title;
        m_cancelLabels[static_cast<std::size_t>(kind)] = cancelLabel;
        return true;
    }
    // The texts of a kind; empty for an unknown kind.
    std::wstring Title(std::int32_t kind) const {
        return IsValidKind(kind) ? m_titles[static_cast<std::size_t>(kind)] : std::wstring();
    }
    std::wstring CancelLabel(std::int32_t kind) const {
        return IsValidKind(kind) ? m_cancelLabels[static_cast<std::size_t>(kind)] : std::wstring();
    }

private:
    std::vector<std::wstring> m_titles;
    std::vector<std::wstring> m_cancelLabels;
};
