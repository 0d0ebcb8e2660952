#pragma once

#include "export/model/ExportDeliverer.h"

#include <QList>
#include <exception>
#include <functional>

namespace marrowby::test {

// A deliverer that keeps what it was given. `failWith` makes the next deliveries throw;
// `during` runs inside each delivery, after the payload arrived.
class FakeExportDeliverer final : public ExportDeliverer {
public:
    struct Delivery {
        ExportPayload payload;
        QString suggestedFileName;
    };

    QList<Delivery> deliveries;
    std::exception_ptr failWith;
    std::function<void()> during;

    QCoro::Task<void> deliver(ExportPayload payload, QString suggestedFileName) override {
        deliveries.append(Delivery{std::move(payload), std::move(suggestedFileName)});
        if (during)
            during();
        if (failWith)
            std::rethrow_exception(failWith);
        co_return;
    }
};

} // namespace marrowby::test
