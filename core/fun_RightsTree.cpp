/*
 * Turns the menu's flat list of lines with depths into a tree of checkable captions, and converts
 * between check marks and lists of right names. Nodes sit in one vector and refer to each other by
 * index, which stays valid when the vector grows; index 0 is the root, which FromMainMenu adds
 * first. Rights are matched by caption, so nodes with equal captions are checked together by
 * ApplyRightNames.
 */
#include "fun_RightsTree.h"

#include "fun_MainCommands.h"

const QString TRightsTree::kRootCaption = QStringLiteral("所有操作");

QString StripAccelerator(const QString &caption)
{
    const int cut = caption.indexOf(QStringLiteral("(&"));
    return cut < 0 ? caption : caption.left(cut);
}

int TRightsTree::Add(int parent, const QString &caption)
{
    TRightsNode node;
    node.caption = caption;
    node.parent = parent;
    node.checkable = parent >= 0;
    m_nodes.push_back(node);
    const int index = int(m_nodes.size()) - 1;
    if (parent >= 0)
        m_nodes[parent].children.push_back(index);
    return index;
}

TRightsTree TRightsTree::FromMainMenu(const std::function<bool(const QString &action)> &visible)
{
    TRightsTree tree;
    tree.Add(-1, kRootCaption);

    const std::vector<TMenuLine> &lines = MainMenuLayout();
    std::vector<size_t> tops;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].depth == 0)
            tops.push_back(i);
    if (tops.size() < 4)
        return tree;
    // "我的操作" first, "窗口管理" and "帮助" last: they grant nothing.
    const size_t begin = tops[1];
    // Exclusive end: with five top-level menus the range runs from tops[1] up to tops[3], so the
    // second and third are taken.
    const size_t end = tops[tops.size() - 2];

    // The node last added at each depth; a node goes under the one of the
    // depth above, even when the item in between got no node of its own.
    std::vector<int> last = {0};
    for (size_t i = begin; i < end; ++i) {
        const int depth = lines[i].depth + 1;
        const QString text = QString::fromUtf8(lines[i].text);
        if (text == u"-")
            continue;
        QString caption = text;
        if (const TCommandDef *c = FindCommand(text)) {
            if (visible && !visible(text))
                continue;
            caption = QString::fromUtf8(c->caption);
        }
        if (int(last.size()) < depth)
            continue; // no node above to hang it on
        const int node = tree.Add(last[depth - 1], StripAccelerator(caption));
        // Drops deeper entries of an earlier branch: a depth 1 node cuts last to two entries, so a
        // depth 3 line right after it is skipped instead of landing under the old sub-menu.
        last.resize(depth + 1);
        last[depth] = node;
    }
    return tree;
}

std::vector<int> TRightsTree::DisplayOrder() const
{
    std::vector<int> order;
    std::vector<int> stack = {0};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        order.push_back(n);
        const auto &children = m_nodes[n].children;
        // Pushed in reverse so that the first child is popped, and listed, first.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return order;
}

void TRightsTree::SetChecked(int index, bool checked)
{
    TRightsNode &node = m_nodes.at(index);
    if (!node.checkable)
        return;
    node.checked = checked;
    for (int child : node.children)
        SetChecked(child, checked);
}

void TRightsTree::ApplyRightNames(const QStringList &names)
{
    QStringList trimmed;
    for (const QString &n : names)
        trimmed << n.trimmed();
    // Each node is set by its own caption alone: a listed sub-menu does not check its children, as
    // SetChecked would, and unlisted nodes lose their mark.
    for (TRightsNode &node : m_nodes)
        node.checked = node.checkable && trimmed.contains(node.caption.trimmed());
}

QStringList TRightsTree::CheckedCaptions() const
{
    QStringList captions;
    for (int n : DisplayOrder())
        if (m_nodes[n].checkable && m_nodes[n].checked)
            captions << m_nodes[n].caption.trimmed();
    return captions;
}
