"""Errors that the service answers with a JSON error body."""


class ApiError(Exception):
    """form: how the answer carries the error (responses.ERROR_FORMS)."""

    def __init__(self, status, name, message, form="json"):
        super().__init__(message)
        self.status = status
        self.name = name
        self.message = message
        self.form = form


def invalid_request(message):
    return ApiError(400, "InvalidRequestException", message)


def entity_not_found(message):
    return ApiError(400, "EntityNotFoundException", message)
