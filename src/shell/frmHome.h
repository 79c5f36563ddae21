#pragma once

#include <QStringList>
#include <array>

#include "forms/Forms.h"
#include "forms/LinkButton.h"

// The home page: the program's main menu with an introduction and one large button per part of the study.
class frmHome : public ChildForm
{
    Q_OBJECT
public:
    frmHome();

    void Resize() override;
    void formLoad() override;
    void formQueryUnload() override;

    void MenuColors(const QString& activity);
    void RichTextBox1_Click(int index);
    void RichTextBox2_Click();
    // A click on the readiness panel: a weakest category's name opens that category's questions.
    void ReadinessBox_Click();
    // The category names the readiness panel links to, in the order shown.
    QStringList readinessLinks() const { return m_linkNames; }

    platform::RichTextBox* RichTextBox2 = nullptr;
    std::array<LinkButton*, 3> Frame1{};           // each holds its Shape1(i) and RichTextBox1(i)
    platform::RichTextBox* ReadinessBox = nullptr; // the readiness under the three buttons

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Part 2 and Part 3 open the practice test and the test history.
    void StartPracticeTest();
    void ShowTestHistory();
    void BuildReadinessText();
    void OpenWeakCategory(const QString& name);
    // Steps 3 to 5 of the layout: an introduction and three buttons of the given heights; `close` with smaller
    // margins and gaps.
    void LayoutButtons(int introHeight, const std::array<int, 3>& frameHeights, bool close = false);

    QString m_introRtf;
    std::array<QString, 3> m_buttonRtf;
    QString m_readinessRtf;
    QStringList m_linkNames;
};
