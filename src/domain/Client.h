#pragma once

#include "domain/ClientColor.h"
#include "domain/RawEnum.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// Someone work is done for. Archived clients keep their past work but receive no new work.
struct Client {
    QUuid id;
    QString name;
    bool isArchived = false;
    std::optional<ClientColor> color;

    bool operator==(const Client&) const = default;
};

inline size_t qHash(const Client& client, size_t seed = 0) {
    seed = qHashMulti(seed, client.id, client.name, client.isArchived);
    return qHashOptional(client.color, seed);
}

} // namespace marrowby
