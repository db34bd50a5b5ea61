/*
 * Searches the whole resource tree on each call; directories are not compared, and the first match
 * in iteration order wins.
 */
#include "resources.h"

#include <QDirIterator>

namespace tf {

std::optional<QString> findResource(const QString& name) {
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return it.filePath();
    }
    return std::nullopt;
}

}  // namespace tf
