#pragma once

#include <QString>

namespace quillby {

// Qt and its plug-ins print addresses in their own messages (for example the store page's
// address, session token included, when no desktop browser can be found). Every message the
// process prints goes through this filter first: each address keeps its scheme, host and path,
// and loses its user name, password, query and fragment.
QString WithoutAddressSecrets(const QString& message);

// Routes every Qt message of the process through WithoutAddressSecrets.
void InstallSecretFreeMessages();

}  // namespace quillby
