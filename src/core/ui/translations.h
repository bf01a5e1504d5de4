#pragma once

namespace nubo {

// Qt's own texts (the file and folder dialogs, the standard buttons) in Japanese, from the
// translations the system has installed; false when they are not there.
bool InstallJapaneseQtTranslations();

} // namespace nubo
