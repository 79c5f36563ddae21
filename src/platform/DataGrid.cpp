#include "platform/DataGrid.h"

#include <QHeaderView>

#include "platform/DisplayFormat.h"
#include "platform/Twips.h"
#include "storage/Recordset.h"

namespace platform {

class DataGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const RowSet& rows)
    {
        beginResetModel();
        m_rows = rows;
        resolve();
        endResetModel();
    }

    void setColumns(const QVector<GridColumn>& columns)
    {
        beginResetModel();
        m_columns = columns;
        resolve();
        endResetModel();
    }

    void setFormat(int column, const QString& format)
    {
        if (column < 0 || column >= m_shown.size()) return;
        m_shown[column].format = format;
        if (column < m_columns.size()) m_columns[column].format = format;
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }

    void setWidth(int column, int twips)
    {
        if (column < 0 || column >= m_shown.size()) return;
        m_shown[column].width = twips;
        if (column < m_columns.size()) m_columns[column].width = twips;
    }

    const RowSet& rows() const { return m_rows; }
    const QVector<GridColumn>& columns() const { return m_columns; }
    const QVector<GridColumn>& shown() const { return m_shown; }

    QVariant value(int row, int column) const
    {
        return column >= 0 && column < m_fieldColumns.size() ? m_rows.value(row, m_fieldColumns[column]) : QVariant();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.rowCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_shown.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return QVariant();
        const QVariant v = value(index.row(), index.column());
        if (role == Qt::DisplayRole) return formatValue(v, m_shown[index.column()].format);
        // Assistive technology reads a cell with its column's caption.
        if (role == Qt::AccessibleTextRole)
            return m_shown[index.column()].caption + QStringLiteral(": ") +
                   formatValue(v, m_shown[index.column()].format);
        if (role == Qt::TextAlignmentRole) {
            const bool number =
                v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
            return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_shown.size())
            return m_shown[section].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    // The columns shown: the defined ones, or one per field when none are defined.
    void resolve()
    {
        m_shown = m_columns;
        if (m_shown.isEmpty())
            for (const QString& field : m_rows.fields())
                m_shown.push_back({field, field, QString(), 1440});
        m_fieldColumns.clear();
        for (const GridColumn& c : m_shown)
            m_fieldColumns.push_back(m_rows.column(c.field));
    }

    RowSet m_rows;
    QVector<GridColumn> m_columns;
    QVector<GridColumn> m_shown;
    QVector<int> m_fieldColumns;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new DataGridModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    setCellFont(font());
}

DataGrid::~DataGrid() = default;

void DataGrid::setColumns(const QVector<GridColumn>& columns)
{
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        horizontalHeader()->resizeSection(c, toPx(columns[c].width));
}

QVector<GridColumn> DataGrid::columns() const
{
    return m_model->columns();
}

void DataGrid::setColumnFormat(int column, const QString& format)
{
    m_model->setFormat(column, format);
}

void DataGrid::setColumnWidthTwips(int column, int twips)
{
    if (column < 0 || column >= m_model->shown().size()) return;
    m_model->setWidth(column, twips);
    horizontalHeader()->resizeSection(column, toPx(twips));
}

int DataGrid::columnWidthTwips(int column) const
{
    return toTwips(horizontalHeader()->sectionSize(column));
}

void DataGrid::setCellFont(const QFont& font)
{
    setFont(font);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 8);
}

void DataGrid::setHeaderFont(const QFont& font)
{
    horizontalHeader()->setFont(font);
}

void DataGrid::setCellFontSize(double points)
{
    QFont f = font();
    f.setPointSizeF(points);
    setCellFont(f);
}

void DataGrid::setHeaderFontSize(double points)
{
    QFont f = horizontalHeader()->font();
    f.setPointSizeF(points);
    setHeaderFont(f);
}

void DataGrid::setRecordset(storage::Recordset* recordset)
{
    disconnect(m_recordsetConnection);
    m_recordset = recordset;
    if (recordset)
        m_recordsetConnection =
            connect(recordset, &storage::Recordset::currentChanged, this, &DataGrid::followRecordset);
    refresh();
}

void DataGrid::setRows(const RowSet& rows)
{
    setRecordset(nullptr);
    m_model->setRows(rows);
    rowsArrived();
}

void DataGrid::refresh()
{
    if (!m_recordset) return;
    m_model->setRows(RowSet::fromRecordset(*m_recordset));
    rowsArrived();
}

void DataGrid::rowsArrived()
{
    for (int c = 0; c < m_model->shown().size(); ++c)
        horizontalHeader()->resizeSection(c, toPx(m_model->shown()[c].width));
    if (m_currentOnArrival && rowCount() > 0) {
        const int at =
            m_recordset && m_recordset->absolutePosition() >= 0 && m_recordset->absolutePosition() < rowCount()
                ? m_recordset->absolutePosition()
                : 0;
        setCurrentRow(at);
    }
}

void DataGrid::followRecordset()
{
    if (m_syncing || !m_recordset || m_recordset->recordCount() != rowCount()) return;
    const int row = m_recordset->absolutePosition();
    if (row >= 0 && row < rowCount() && row != currentRow()) setCurrentRow(row);
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

int DataGrid::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount()) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(row, column));
}

QVariant DataGrid::value(const QString& field) const
{
    const int row = currentRow();
    return row < 0 ? QVariant() : m_model->rows().value(row, field);
}

QString DataGrid::text(int row, int column) const
{
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

void DataGrid::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first cell current when a view without a current cell gets the keyboard focus; here only the
    // user (or the rows' arrival, when asked for) picks the current row.
    const bool hadCurrent = currentIndex().isValid();
    m_focusArriving = !hadCurrent;
    QTableView::focusInEvent(event);
    m_focusArriving = false;
    if (!hadCurrent && currentIndex().isValid()) {
        const QSignalBlocker blocker(selectionModel());
        selectionModel()->clearCurrentIndex();
        viewport()->update();
    }
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_focusArriving || !current.isValid()) return;
    if (current.row() == previous.row() && current.column() == previous.column()) return;
    if (m_recordset && m_recordset->recordCount() == rowCount() && m_recordset->absolutePosition() != current.row()) {
        m_syncing = true;
        m_recordset->setAbsolutePosition(current.row());
        m_syncing = false;
    }
    emit rowColChange(previous.isValid() ? previous.row() : -1, previous.isValid() ? previous.column() : -1);
}

} // namespace platform
