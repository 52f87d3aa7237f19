{
    "GD": "CameraModifier"
}
