"""The long-term key of the local Divero service: the local AWS peer knows it too, because the
service passes Glue requests signed with it on to that peer as they came."""
ACCESS_KEY_ID = "AKIDLOCALDIVERO00001"
SECRET_ACCESS_KEY = "localDiveroSecretKey0000000000000000000001"
