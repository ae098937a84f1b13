#pragma once
// What the endpoint and the senders of the messaging layer share inside the library.

#include <QHash>
#include <QMutex>
#include <QString>

#include <cstdint>

class MessageEndpoint;

namespace messaging {

// Endpoints of this process that listen, so messages between them skip the sockets.
struct Registry {
    QMutex mutex;
    QHash<QString, MessageEndpoint*> byTitle;
    QHash<uint32_t, MessageEndpoint*> byHandle;
};

Registry& registry();

// A handle no endpoint of this process holds; unique among live processes too.
uint32_t drawHandle();

// True for a real directory of this user that nobody else may enter.
bool isPrivateFolder(const QString& folder);

// Full socket path of an endpoint name, or empty when the name or the folder is unusable.
QString socketPath(const QString& name);

} // namespace messaging
