// The recording back end: draws nothing and keeps every call for tests to inspect.
#include "platform/DeviceContext.h"

// Each override passes Add the arguments as device pixels. Figures store the state's binary raster
// operation in rop, blits store the ternary code they were given, and text stores 0.
class DcRecorder final : public DcBackend {
public:
    explicit DcRecorder(const DcDeviceInfo& device) : m_device(device) {}

    DcDeviceInfo DeviceInfo() const override { return m_device; }
    void Rectangle(const DcState& s, const CRect& r) override { Add("Rectangle", s, RectArgs(r), s.rop2); }
    void Ellipse(const DcState& s, const CRect& r) override { Add("Ellipse", s, RectArgs(r), s.rop2); }
    void Polygon(const DcState& s, const std::vector<CPoint>& p) override { Add("Polygon", s, PointArgs(p), s.rop2); }
    void Polyline(const DcState& s, const std::vector<CPoint>& p) override
    {
        Add("Polyline", s, PointArgs(p), s.rop2);
    }
    void PatBlt(const DcState& s, const CRect& r, DWORD rop) override { Add("PatBlt", s, RectArgs(r), rop); }
    void StretchBlt(const DcState& s, const CRect& dest, const QImage& source, const CRect& sourceRect,
                    DWORD rop) override
    {
        std::vector<int> args = RectArgs(dest);
        const std::vector<int> src = RectArgs(sourceRect);
        args.insert(args.end(), src.begin(), src.end());
        // Add fills only the fields common to all operations. The reference it returns is
        // completed at once, because the next push_back may move the records.
        DcRecord& r = Add("StretchBlt", s, std::move(args), rop);
        r.sourceSize = source.size();
    }
    void TextOut(const DcState& s, CPoint at, const CString& text) override
    {
        DcRecord& r = Add("TextOut", s, {at.x, at.y}, 0);
        r.text = text;
        r.font = s.font.LogFont();
        r.textColor = s.textColor;
    }

    DcDeviceInfo m_device;
    std::vector<DcRecord> m_records;

private:
    static std::vector<int> RectArgs(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    static std::vector<int> PointArgs(const std::vector<CPoint>& points)
    {
        std::vector<int> args;
        args.reserve(points.size() * 2);
        for (const CPoint& p : points) {
            args.push_back(p.x);
            args.push_back(p.y);
        }
        return args;
    }
    // Copies the drawing state by value, so later changes to the device context leave earlier
    // records as they were. The returned reference stays valid only until the next record is
    // added.
    DcRecord& Add(const char* op, const DcState& s, std::vector<int> args, DWORD rop)
    {
        DcRecord r;
        r.op = op;
        r.args = std::move(args);
        r.rop = rop;
        r.pen = s.pen;
        r.brush = s.brush;
        r.bkMode = s.bkMode;
        r.bkColor = s.bkColor;
        r.stretchMode = s.stretchMode;
        r.clip = s.clip;
        m_records.push_back(std::move(r));
        return m_records.back();
    }
};

CRecordingDC::CRecordingDC(const DcDeviceInfo& device) : CDC(std::make_unique<DcRecorder>(device))
{
    // The base class owns the back end through its unique_ptr. This typed pointer only borrows it,
    // and the cast holds because the constructor has just passed in a DcRecorder.
    m_recorder = static_cast<DcRecorder*>(&Backend());
}

// Returns the live list, not a snapshot: later drawing calls add to it and ClearRecords empties
// it.
const std::vector<DcRecord>& CRecordingDC::Records() const
{
    return m_recorder->m_records;
}

std::vector<DcRecord> CRecordingDC::Records(const QByteArray& op) const
{
    std::vector<DcRecord> out;
    for (const DcRecord& r : m_recorder->m_records) {
        // Matches the back end's operation name exactly, so a LineTo is found under "Polyline" and
        // a BitBlt under "StretchBlt".
        if (r.op == op)
            out.push_back(r);
    }
    return out;
}

void CRecordingDC::ClearRecords()
{
    m_recorder->m_records.clear();
}

// Changes what later device queries report. A clip already stored in the state keeps the bounds it
// was computed with.
void CRecordingDC::SetDeviceInfo(const DcDeviceInfo& device)
{
    m_recorder->m_device = device;
}
