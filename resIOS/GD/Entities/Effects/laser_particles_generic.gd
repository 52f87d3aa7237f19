-- Effect: the laser's sparks at the beam's ends and on a character in the beam. The laser names
-- the drawable of each and removes them with itself.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "DrawableCptGD" },
		{ __type__ = "ViewTransformCptGD" },
	},
}
