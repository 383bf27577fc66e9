#include "masters/raterules.h"

#include "common/runtime.h"
#include "common/ui/celltyping.h"
#include "masters/numbers.h"

#include <cmath>

namespace masters::rates {

namespace {

constexpr int RateDigits = 8;
constexpr int PrintNameWidth = 40;
// Beyond this many places a double has nothing left to round.
constexpr int MostPlaces = 400;
// The amount box of the review, whose caption is only "by".
const QString ReviewAmount = QStringLiteral("The review amount");

}  // namespace

QString typeIntoRate(const QString& text, QChar key)
{
    return ui::typeIntoNumber(text, key, RateDigits);
}

QString typeIntoPrintName(const QString& text, QChar key)
{
    return ui::typeIntoText(text, key, PrintNameWidth);
}

QString readReview(const QString& byText, bool percent, const QString& roundText, Review& out)
{
    const std::optional<double> round = numberIn(roundText);
    const double places = round ? rt::roundHalfEven(*round) : -1;
    if (places < 0)
        return QStringLiteral("Round to digits must be 0 or more");
    if (places > MostPlaces)
        return QStringLiteral("Round to digits must be at most %1").arg(MostPlaces);
    // The amount changes every ticked rate: "1,500" must not raise them by 1.
    QString refusal;
    const std::optional<double> by = typedAmount(ReviewAmount, byText, Sign::Any, refusal);
    if (!by)
        return refusal;
    out = {*by, percent, int(places)};
    return {};
}

QString readFixedAmount(const QString& byText, double& out)
{
    QString refusal;
    const std::optional<double> v = typedAmount(ReviewAmount, byText, Sign::Any, refusal);
    if (!v)
        return refusal;
    out = *v;
    return {};
}

std::optional<double> typedRate(const QString& name, const QString& category, const QString& ward,
                                const QString& text, QString& refusal)
{
    // A minus stays possible: the cell editor takes one on purpose.
    return typedAmount(QStringLiteral("The rate of %1 for %2 / %3").arg(rt::trimBlanks(name), category, ward), text,
                       Sign::Any, refusal);
}

std::optional<double> reviewed(double x, const Review& r, Change change)
{
    const double step = r.percent ? x * r.by / 100 : r.by;
    const double v = change == Change::Increase ? x + step : x - step;
    if (!std::isfinite(v))
        return std::nullopt;
    const double rounded = rt::roundHalfEven(v, r.places);
    if (!std::isfinite(rounded))
        return std::nullopt;
    return rounded;
}

}  // namespace masters::rates
