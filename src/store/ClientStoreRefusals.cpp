/*
 * Builds the fixed user-facing message of each client and project refusal and hands it to
 * StoreError. The deletion refusal also keeps the references and the name, and the name refusal
 * keeps its kind, for callers to inspect.
 */
#include "store/ClientStoreRefusals.h"

namespace marrowby {

ProjectOwnershipRefused::ProjectOwnershipRefused()
    : StoreError(QStringLiteral("A project's client cannot be changed. Nothing was saved.")) {}

ArchivedClientRefused::ArchivedClientRefused()
    : StoreError(
          QStringLiteral("That client is archived, so a new project cannot be added to it.")) {}

// StoreError is built before the members, so the message uses `name` before it is moved into
// m_name. For example, a name of "That client" gives "That client is still used by recorded work,
// …".
ClientDeletionRefused::ClientDeletionRefused(ClientReferences references, QString name)
    : StoreError(name + QStringLiteral(" is still used by recorded work, so it cannot be "
                                       "deleted. Archive it instead.")),
      m_references(references), m_name(std::move(name)) {}

UnwritableNameRefused::UnwritableNameRefused(Kind kind)
    : StoreError(kind == Kind::client
                     ? QStringLiteral("The client name could not be stored, so nothing was saved. "
                                      "Check it and try again.")
                     : QStringLiteral("The project name could not be stored, so nothing was "
                                      "saved. Check it and try again.")),
      m_kind(kind) {}

} // namespace marrowby
