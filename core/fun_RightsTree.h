#pragma once
// The rights tree of the operator-management window, free of widgets: one
// node per command and sub-menu of the main menu (from the second top-level
// menu to the third from last), each with a check mark, under the root
// "所有操作". An operator's rights are the captions of the checked nodes.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TRightsNode
{
    QString caption;
    int parent = -1; // -1 for the root
    bool checkable = false;
    bool checked = false;
    std::vector<int> children;
};

class TRightsTree
{
public:
    static const QString kRootCaption;

    // Built from the main window's menu model. visible(action) tells whether
    // the main window shows the action; without it every action counts.
    static TRightsTree FromMainMenu(const std::function<bool(const QString &action)> &visible = {});

    int Size() const { return int(m_nodes.size()); }
    const TRightsNode &Node(int index) const { return m_nodes.at(index); }
    // Every node from the root in display order (depth first).
    std::vector<int> DisplayOrder() const;

    // Sets a node's check mark; its children follow, down to the leaves.
    // The root carries no check mark and is left alone.
    void SetChecked(int index, bool checked);
    // Checks exactly the nodes whose trimmed caption is among the names.
    void ApplyRightNames(const QStringList &names);
    // Trimmed captions of the checked nodes in display order (never the root).
    QStringList CheckedCaptions() const;

private:
    int Add(int parent, const QString &caption);
    std::vector<TRightsNode> m_nodes;
};

// "我的操作(&O)" gives "我的操作": the caption cut before "(&".
QString StripAccelerator(const QString &caption);
