#include "practice/ChoicesAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/RichTextBox.h"

namespace ChoicesAccessible {

namespace {

ChoicesWindow* windowOf(const QWidget* box)
{
    return box ? qobject_cast<ChoicesWindow*>(box->parentWidget()) : nullptr;
}

// One choice, or (index -1) the link under the choices. Lives as long as the list that made it.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ItemAccessible(platform::RichTextBox* box, int index) : m_box(box), m_index(index) {}

    bool isValid() const override
    {
        return choices() && (isLink() ? !choices()->LinkText().isEmpty() : choice() != nullptr);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_box ? m_box->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_box.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name) return QString();
        if (isLink()) return choices() ? choices()->LinkText() : QString();
        const ChoicesWindow::ShownChoice* c = choice();
        return c ? c->label + QStringLiteral(") ") + c->text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return choices() ? choices()->ShownRect(m_index) : QRect(); }

    QAccessible::Role role() const override
    {
        if (isLink()) return QAccessible::Link;
        return choices() && choices()->ChoicesToggle() ? QAccessible::CheckBox : QAccessible::RadioButton;
    }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        const ChoicesWindow::ShownChoice* c = choice();
        st.invisible = !m_box || !m_box->isVisible() || rect().isEmpty();
        st.offscreen = st.invisible;
        if (c) {
            st.checkable = true;
            st.checked = c->chosen;
        } else if (isLink()) {
            st.linked = true;
        }
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        if (role() == QAccessible::CheckBox) return {pressAction(), toggleAction()};
        return {pressAction()};
    }
    void doAction(const QString& name) override
    {
        ChoicesWindow* window = choices();
        if (!window || (name != pressAction() && name != toggleAction())) return;
        if (isLink()) {
            window->FollowLink();
        } else if (const ChoicesWindow::ShownChoice* c = choice()) {
            // A copy: choosing renders the choices anew.
            const QString label = c->label;
            window->ChooseLabel(label);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override
    {
        const ChoicesWindow::ShownChoice* c = choice();
        if (c && choices()->KeyChooses(c->label)) return {c->label};
        return {};
    }

private:
    bool isLink() const { return m_index < 0; }
    ChoicesWindow* choices() const { return windowOf(m_box); }
    const ChoicesWindow::ShownChoice* choice() const
    {
        const ChoicesWindow* window = choices();
        if (!window || m_index < 0 || m_index >= window->ShownChoices().size()) return nullptr;
        return &window->ShownChoices()[m_index];
    }

    QPointer<platform::RichTextBox> m_box;
    int m_index;
};

// The choices box: a list whose children are the choices, then the link when it shows.
class ListAccessible : public QAccessibleWidget
{
public:
    explicit ListAccessible(platform::RichTextBox* box) : QAccessibleWidget(box, QAccessible::List), m_box(box) {}
    ~ListAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            if (const ChoicesWindow* window = windowOf(m_box)) return window->ChoicesName();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override
    {
        const ChoicesWindow* window = windowOf(m_box);
        if (!window) return 0;
        return int(window->ShownChoices().size()) + (window->LinkText().isEmpty() ? 0 : 1);
    }
    QAccessibleInterface* child(int index) const override
    {
        const ChoicesWindow* window = windowOf(m_box);
        if (!window || index < 0 || index >= childCount()) return nullptr;
        return item(index < window->ShownChoices().size() ? index : -1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c->rect().contains(x, y)) return c;
        return nullptr;
    }

    // The item of choice `index` (-1: the link), made once and kept with its id.
    QAccessibleInterface* item(int index) const
    {
        auto found = m_items.constFind(index);
        if (found != m_items.cend()) return QAccessible::accessibleInterface(found.value());
        auto* made = new ItemAccessible(m_box, index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

private:
    QPointer<platform::RichTextBox> m_box;
    mutable QHash<int, QAccessible::Id> m_items;
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className != QLatin1String("platform::RichTextBox")) return nullptr;
    auto* box = static_cast<platform::RichTextBox*>(object);
    return windowOf(box) ? new ListAccessible(box) : nullptr;
}

} // namespace

void Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ChoicesChanged(platform::RichTextBox* box, const QVector<ChoicesWindow::ShownChoice>& before,
                    const QVector<ChoicesWindow::ShownChoice>& after)
{
    if (!QAccessible::isActive()) return;
    auto* list = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(box));
    if (!list) return;
    if (before.size() != after.size()) {
        QAccessibleEvent reordered(box, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
    for (int i = 0; i < after.size(); ++i) {
        QAccessibleInterface* item = list->item(i);
        const bool known = i < before.size();
        if (!known || before[i].label != after[i].label || before[i].text != after[i].text) {
            QAccessibleEvent renamed(item, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        if (known && before[i].chosen != after[i].chosen) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent checked(item, changed);
            QAccessible::updateAccessibility(&checked);
        }
    }
}

} // namespace ChoicesAccessible
