#pragma once

#include <QUrl>

namespace marrowby {

// The maker's support page, at its section about the menu-bar icon; the notice shown when the
// icon is hidden opens it.
const QUrl& supportPageURL();

} // namespace marrowby
