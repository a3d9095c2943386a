#include "ui/core/UIDlgBuilder.h"

namespace Tamsk {

CDialogBuilder::CDialogBuilder() noexcept = default;

CDialogBuilder::CDialogBuilder(int includeDepth, int controlDepth, int* includeLoadsLeft) noexcept
    : m_nIncludeDepth(includeDepth), m_nBaseDepth(controlDepth), m_pIncludeLoadsLeft(includeLoadsLeft) {}

CDialogBuilder::~CDialogBuilder() = default;

CControlUI* CDialogBuilder::Build(LPCWSTR, LPCWSTR, IDialogBuilderCallback*, CWindowManagerUI*,
                                  CControlUI*) noexcept {
    return nullptr;
}

CControlUI* CDialogBuilder::BuildLoaded(IDialogBuilderCallback*, CWindowManagerUI*, CControlUI*) noexcept {
    return nullptr;
}

CControlUI* CDialogBuilder::CreateControlByTag(LPCWSTR) noexcept {
    return nullptr;
}

} // namespace Tamsk
