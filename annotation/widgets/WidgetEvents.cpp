/*
 * Defines the function-button event, whose custom type is registered with Qt once and then reused.
 */
#include "WidgetEvents.h"

FunctionButtonEvent::FunctionButtonEvent(int id) : QEvent(eventType()), m_id(id) {}

QEvent::Type FunctionButtonEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
