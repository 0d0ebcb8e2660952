#pragma once

#include <QObject>

namespace marrowby {

// Whether the hidden-tray bar takes its place at the top of the review screen. The bar follows
// the notice's flag, but coming or going it moves everything below it by its height, so that
// never happens under the user's pointer: while the pointer is in the window a change waits
// until the pointer leaves, or until the window is laid out anew anyway (it appears, is
// restored or changes to or from full screen), and then takes effect.
class HiddenTrayBarPlacement final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
public:
    explicit HiddenTrayBarPlacement(QObject* parent = nullptr) : QObject(parent) {}

    bool isPresented() const { return m_isPresented; }
    bool isWanted() const { return m_isWanted; }
    bool isPointerInWindow() const { return m_isPointerInWindow; }

    // The notice's flag.
    void setWanted(bool wanted);
    void setPointerInWindow(bool inside);
    // The window's content is placed afresh: a waiting change takes effect now.
    void windowLaidOutAnew();

signals:
    void isPresentedChanged();

private:
    void present(bool presented);

    bool m_isWanted = false;
    bool m_isPresented = false;
    bool m_isPointerInWindow = false;
};

} // namespace marrowby
