#pragma once
// Finds a window's widget by its object name. A missing widget ends the test program with
// the name it looked for: a renamed or dropped widget must never read as a null pointer
// somewhere further down.
#include <QObject>
#include <QString>
#include <QtGlobal>

template <class T> T* child(const QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (!found)
        qFatal("no %s named \"%s\" under \"%s\"", T::staticMetaObject.className(), qPrintable(name),
               qPrintable(parent.objectName()));
    return found;
}
