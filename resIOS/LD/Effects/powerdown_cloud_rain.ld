{
    "GD": "powerdown_cloud_rain"
}
